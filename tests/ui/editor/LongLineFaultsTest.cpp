// SPDX-License-Identifier: GPL-3.0-or-later
// The faults once met at the edges of the pieces a long line is held in, each
// replayed as a user met it: a line of 4096 characters, the length past which
// the editor holds a line in pieces of about 2048, and keys at its edges.
// After each, no paragraph is longer than that, no piece is empty, and the
// bytes are those the keys typed.
#include "CaseName.h"
#include "DocumentCodePage.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>

#include <vector>

#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QtGui/private/qguiapplication_p.h>

namespace {

using DocumentCodePage::fromEditorText;
using DocumentCodePage::toEditorText;

// The editor's own length: a paragraph longer than this is cut.
constexpr int Longest = 4096;

std::string escapedText(const QString& text)
{
    std::string out;
    for (const QChar c : text)
        out += c.unicode() < 0x80
                   ? std::string(1, char(c.unicode()))
                   : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toStdString();
    return out;
}

class PieceEdges : public WindowFixture {
protected:
    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }
    QTextDocument* document() const { return editor()->document(); }
    QByteArray savedBytes() const { return fromEditorText(window->editorText()); }

    void show(const QByteArray& bytes)
    {
        loaded = bytes;
        window->setEditorText(toEditorText(bytes));
        editor()->setFocus();
        QTest::qWait(0);
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1)
    {
        for (int n = 0; n < times; ++n)
            QTest::keyClick(editor(), key, modifiers);
    }

    // What is wrong with the paragraphs: one longer than the editor's length,
    // or an empty one that is no empty line of the text (a piece left empty).
    QString paragraphFaults() const
    {
        int emptyParagraphs = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            if (block.length() - 1 > Longest)
                return QStringLiteral("paragraph %1 holds %2 characters")
                    .arg(block.blockNumber())
                    .arg(block.length() - 1);
            emptyParagraphs += block.length() == 1 ? 1 : 0;
        }
        QByteArray lines = savedBytes();
        lines.replace("\r\n", "\n").replace('\r', '\n');
        int emptyLines = 0;
        for (const QByteArray& line : lines.split('\n'))
            emptyLines += line.isEmpty() ? 1 : 0;
        if (emptyParagraphs != emptyLines)
            return QStringLiteral("%1 empty paragraphs for %2 empty lines")
                .arg(emptyParagraphs)
                .arg(emptyLines);
        return QString();
    }

    // Undo to the end: every step changes the text, and the last gives the
    // text loaded back; redo to the end gives `edited` again.
    void expectUndoneAndRedone(const QByteArray& edited)
    {
        QByteArray before = savedBytes();
        int steps = 0;
        for (; document()->isUndoAvailable() && steps < 1000; ++steps) {
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(paragraphFaults(), QString()) << "after undo " << steps + 1;
            const QByteArray now = savedBytes();
            EXPECT_NE(now, before) << "undo " << steps + 1 << " changed nothing";
            before = now;
        }
        EXPECT_GT(steps, 0);
        EXPECT_EQ(savedBytes(), loaded) << "undone to the end";
        EXPECT_TRUE(document()->isRedoAvailable());
        for (int redone = 0; document()->isRedoAvailable() && redone < 1000; ++redone)
            key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(savedBytes(), edited) << "redone to the end";
        EXPECT_EQ(paragraphFaults(), QString()) << "after redo";
    }

    QByteArray loaded;
};

// 1. Keys that take a paragraph past the length made the editor ask for the
// cursor's place on screen before the paragraph was laid out again: the
// program died in the layout.
struct GrowCase {
    const char* name;
    int length;
    int typed;
};

void PrintTo(const GrowCase& c, std::ostream* os)
{
    *os << c.name;
}

class GrowingPiece : public PieceEdges, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(GrowingPiece, TypingAtTheEndOfALineOfTheLongestLengthNeverCrashes)
{
    const GrowCase& c = GetParam();
    show(QByteArray(c.length, 'a'));
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Left);
    QByteArray expected = loaded;
    for (int n = 0; n < c.typed; ++n) {
        QTest::keyClicks(editor(), QStringLiteral("b"));
        expected.insert(c.length - 1 + n, 'b');
        ASSERT_EQ(paragraphFaults(), QString()) << "after key " << n + 1;
    }
    EXPECT_EQ(savedBytes(), expected);
    expectUndoneAndRedone(expected);
}

INSTANTIATE_TEST_SUITE_P(Crash, GrowingPiece,
                         ::testing::ValuesIn(std::vector<GrowCase>{
                             {"OneKeyPast4096", Longest, 1},
                             {"EightKeysFrom4090", Longest - 6, 8},
                         }),
                         CaseName());

TEST_F(PieceEdges, TypingOrCommittingOverASelectionAcrossPiecesNeverCrashes)
{
    for (const bool commit : {false, true}) {
        // Pieces of 2048, the first grown to 4048 by a paste.
        show(QByteArray(8000, 'a'));
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(2048);
        editor()->setTextCursor(cursor);
        QApplication::clipboard()->setText(QString(2000, u'p'));
        editor()->paste();
        ASSERT_EQ(document()->begin().length() - 1, 4048);
        // From near the end of the first piece into the second: what is
        // left of both with the letter is longer than a paragraph may be.
        const int second = document()->begin().next().position();
        cursor.setPosition(4000);
        cursor.setPosition(second + 100, QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        if (commit) {
            QInputMethodEvent event;
            event.setCommitString(QStringLiteral("b"));
            QApplication::sendEvent(editor(), &event);
        } else {
            QTest::keyClicks(editor(), QStringLiteral("b"));
        }
        const QByteArray expected =
            QByteArray(2048, 'a') + QByteArray(1952, 'p') + "b" + QByteArray(8000 - 2148, 'a');
        EXPECT_EQ(savedBytes(), expected) << (commit ? "commit" : "key");
        EXPECT_EQ(paragraphFaults(), QString()) << (commit ? "commit" : "key");
        expectUndoneAndRedone(expected);
    }
}

// 2. A key whose text starts with no printable character, typed into a
// paragraph of the longest length, went into an undo step that undo never
// took back.
struct TypedCase {
    const char* name;
    QString text;
    QByteArray bytes;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedIntoALongLine : public PieceEdges, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedIntoALongLine, IsUndoneAndRedone)
{
    const TypedCase& c = GetParam();
    show(QByteArray(Longest, 'a'));
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Right, {}, 100);
    // One key, whatever its text holds (a pair of surrogates for one character).
    QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, c.text, Qt::NoModifier);
    QByteArray expected = loaded;
    expected.insert(100, c.bytes);
    EXPECT_EQ(savedBytes(), expected);
    EXPECT_EQ(paragraphFaults(), QString());
    expectUndoneAndRedone(expected);
}

INSTANTIATE_TEST_SUITE_P(UndoStep, TypedIntoALongLine,
                         ::testing::ValuesIn(std::vector<TypedCase>{
                             {"Tab", QStringLiteral("\t"), "\t"},
                             {"OutsideTheBmp", QStringLiteral("\U0001F600"), "?"},
                             {"SoftHyphen", QStringLiteral("\u00AD"), "\xAD"},
                             {"Letter", QStringLiteral("x"), "x"},
                         }),
                         CaseName());

// 3. A removal that joined two lines left one paragraph far past the length,
// and undo put back characters as a new edit.
struct JoinCase {
    const char* name;
    // Where the cursor goes, from the start of the second line, and the key.
    int from;
    int selectTo;
    Qt::Key key;
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class JoiningRemoval : public PieceEdges, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoiningRemoval, IsCutAgainAndUndoneToTheTextLoaded)
{
    const JoinCase& c = GetParam();
    const QByteArray first(3000, 'a');
    const QByteArray second(3000, 'b');
    show(first + "\r" + second + "\nz");
    const int lineStart = 3001;
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(lineStart + c.from);
    if (c.selectTo != c.from)
        cursor.setPosition(lineStart + c.selectTo, QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
    key(c.key);
    ASSERT_EQ(paragraphFaults(), QString());
    const QByteArray edited = savedBytes();
    EXPECT_LT(edited.size(), loaded.size());
    EXPECT_EQ(edited.count('\r'), 0) << "the lines are one";
    // A letter typed in the joined line, then undo of both.
    QTest::keyClicks(editor(), QStringLiteral("c"));
    EXPECT_EQ(paragraphFaults(), QString());
    expectUndoneAndRedone(savedBytes());
}

INSTANTIATE_TEST_SUITE_P(Joins, JoiningRemoval,
                         ::testing::ValuesIn(std::vector<JoinCase>{
                             {"BackspaceAtALineStart", 0, 0, Qt::Key_Backspace},
                             {"DeleteAtALineEnd", -1, -1, Qt::Key_Delete},
                             {"SelectionAcrossALineEnd", -10, 10, Qt::Key_Delete},
                         }),
                         CaseName());

// 4. Enter at the end of a piece showed an empty line that is not in the file.
TEST_F(PieceEdges, EnterAtTheEndOfAPieceShowsNoEmptyLine)
{
    show(QByteArray(6000, 'a'));
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Right, {}, 2048);
    key(Qt::Key_Return);
    EXPECT_EQ(savedBytes(), QByteArray(2048, 'a') + "\r\n" + QByteArray(3952, 'a'));
    EXPECT_EQ(paragraphFaults(), QString());
    EXPECT_EQ(editor()->textCursor().block().text(), QString(3952, u'a'))
        << "the caret is on the line after the break";
    // Delete at the break takes it away.
    key(Qt::Key_Left);
    key(Qt::Key_Delete);
    EXPECT_EQ(savedBytes(), loaded);
    EXPECT_EQ(paragraphFaults(), QString());
}

// A selection of a join alone held nothing, yet a cut of it emptied the
// clipboard and took the join away in an undo step that changed nothing.
TEST_F(PieceEdges, ASelectionOfAJoinAloneIsNone)
{
    show(QByteArray(6000, 'a'));
    const QTextBlock second = document()->begin().next();
    ASSERT_TRUE(second.isValid()) << "the line is held in pieces";
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(second.position() - 1); // the end of the first piece
    editor()->setTextCursor(cursor);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(editor()->textCursor().hasSelection());
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(editor(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(savedBytes(), loaded);
    EXPECT_EQ(paragraphFaults(), QString());
    EXPECT_FALSE(document()->isUndoAvailable());
}

// A mark typed at the start of a piece belongs with the character before it,
// at the end of the piece before: Delete there takes both.
TEST_F(PieceEdges, AMarkTypedAtAPieceStartStaysWithItsCharacter)
{
    show(QByteArray(6000, 'a'));
    const int second = document()->begin().next().position();
    ASSERT_GT(second, 0) << "the line is held in pieces";
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(second);
    editor()->setTextCursor(cursor);
    QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QStringLiteral("\u0301"),
                        Qt::NoModifier);
    EXPECT_EQ(window->editorText(),
              QString(second - 1, u'a') + QStringLiteral("\u0301") + QString(6001 - second, u'a'));
    cursor.setPosition(second - 2); // before the character the mark is on
    editor()->setTextCursor(cursor);
    key(Qt::Key_Delete);
    EXPECT_EQ(window->editorText(), QString(5999, u'a'));
    EXPECT_EQ(paragraphFaults(), QString());
}

// 5. Ctrl+Backspace at the start of a piece and Ctrl+Delete at its end took
// the join alone: an undo step that changed nothing.
TEST_F(PieceEdges, WordRemovalsAtAPieceEdgeTakeCharacters)
{
    QByteArray line;
    for (int word = 0; line.size() < 6000; ++word)
        line += QByteArray(5 + word % 7, char('a' + word % 26)) + " ";
    for (const bool backwards : {true, false}) {
        show(line);
        const QTextBlock second = document()->begin().next();
        ASSERT_TRUE(second.isValid()) << "the line is held in pieces";
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(backwards ? second.position() : second.position() - 1);
        editor()->setTextCursor(cursor);
        key(backwards ? Qt::Key_Backspace : Qt::Key_Delete, Qt::ControlModifier);
        const QByteArray edited = savedBytes();
        EXPECT_LT(edited.size(), loaded.size()) << (backwards ? "Ctrl+Backspace" : "Ctrl+Delete");
        EXPECT_EQ(paragraphFaults(), QString());
        editor()->undo();
        EXPECT_EQ(savedBytes(), loaded);
        EXPECT_FALSE(document()->isUndoAvailable()) << "one undo step";
    }
}

// 6. Screen readers were told the document's positions, which count the
// joins, and a cut as an inserted paragraph break.
struct Heard {
    QAccessible::Event type;
    int position;
    QString text;
};
std::vector<Heard> heard;

void record(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        heard.push_back({event->type(), e->changePosition(), e->textInserted()});
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        heard.push_back({event->type(), e->changePosition(), e->textRemoved()});
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        heard.push_back({event->type(), e->changePosition(), e->textInserted()});
        break;
    }
    default:
        break;
    }
}

TEST_F(PieceEdges, ScreenReadersHearChangesAtTheOffsetsTheyRead)
{
    show("avant\n" + QByteArray(10000, 'a'));
    // As when an assistive technology runs: the platform's bridge is on.
    QPlatformAccessibility* platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    const bool wasActive = platform->isActive();
    platform->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(record);
    const auto restore = qScopeGuard([&] {
        QAccessible::installUpdateHandler(previous);
        platform->setActive(wasActive);
    });
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(editor())->textInterface();
    ASSERT_NE(text, nullptr);

    // Past two joins.
    text->setCursorPosition(6 + 6001);
    heard.clear();
    QTest::keyClicks(editor(), QStringLiteral("b"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, QAccessible::TextInserted);
    EXPECT_EQ(heard[0].position, 6 + 6001);
    EXPECT_EQ(heard[0].text, QStringLiteral("b"));
    EXPECT_EQ(text->text(6 + 6001, 6 + 6002), QStringLiteral("b"));

    heard.clear();
    key(Qt::Key_Backspace);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, QAccessible::TextRemoved);
    EXPECT_EQ(heard[0].position, 6 + 6001);
    EXPECT_EQ(heard[0].text.size(), 1);

    // A key that makes a piece too long is cut: the key alone is heard.
    show(QByteArray(Longest, 'a'));
    text->setCursorPosition(Longest);
    heard.clear();
    QTest::keyClicks(editor(), QStringLiteral("b"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, QAccessible::TextInserted);
    EXPECT_EQ(heard[0].position, Longest);
    EXPECT_EQ(heard[0].text, QStringLiteral("b"));
    EXPECT_EQ(text->characterCount(), Longest + 1);

    // Its undo takes the letter away, at the offset it was at.
    heard.clear();
    editor()->undo();
    ASSERT_FALSE(heard.empty());
    for (const Heard& h : heard) {
        EXPECT_GE(h.position, 0);
        EXPECT_FALSE(h.text.contains(QChar::ParagraphSeparator)) << "a join heard as a break";
    }
    EXPECT_EQ(text->characterCount(), Longest);
}

TEST_F(PieceEdges, InputMethodsAndDoubleClicksSeeTheWholeLineAcrossAJoin)
{
    QByteArray line(6000, Qt::Uninitialized);
    for (int i = 0; i < line.size(); ++i)
        line[i] = char('a' + (i * 7) % 26);
    show(line);
    const QTextBlock second = document()->begin().next();
    ASSERT_TRUE(second.isValid()) << "the line is held in pieces";
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(second.position() + 3);
    editor()->setTextCursor(cursor);
    const QString around = editor()->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = editor()->inputMethodQuery(Qt::ImCursorPosition).toInt();
    const int offset = second.position() - 1 + 3; // the characters before the caret
    ASSERT_GE(at, 10);
    EXPECT_EQ(around.mid(at - 10, 20), QString::fromLatin1(line.mid(offset - 10, 20)));

    // One word of 6000 letters: a double click selects it whole.
    editor()->ensureCursorVisible();
    QTest::mouseDClick(editor()->viewport(), Qt::LeftButton, {}, editor()->cursorRect().center());
    editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(line));
}

// 8. Two Deletes run into one undo step, the second taking a letter with a
// mark typed after it: undo put the mark back two places early.
TEST_F(PieceEdges, UndoOfDeletesPutsAMarkBackOnItsLetter)
{
    // The mark goes at the end of the text held, apart from its letter.
    show("xey");
    key(Qt::Key_Right, {}, 2);
    QTest::sendKeyEvent(QTest::Click, editor(), Qt::Key_unknown, QStringLiteral("\u0301"),
                        Qt::NoModifier);
    key(Qt::Key_Home);
    key(Qt::Key_Delete, {}, 2);
    EXPECT_EQ(window->editorText(), QStringLiteral("y"));
    // Each undo gives back a text the keys went through: the second Delete
    // undone, or both, never the mark alone.
    editor()->undo();
    const QString once = window->editorText();
    EXPECT_TRUE(once == QStringLiteral("e\u0301y") || once == QStringLiteral("xe\u0301y"))
        << escapedText(once);
    while (document()->isUndoAvailable() && window->editorText() != QStringLiteral("xe\u0301y"))
        editor()->undo();
    EXPECT_EQ(window->editorText(), QStringLiteral("xe\u0301y"));
    EXPECT_EQ(paragraphFaults(), QString());
}

} // namespace
