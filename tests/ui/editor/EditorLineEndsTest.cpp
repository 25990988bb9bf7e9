// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "DocumentCodePage.h"
#include "EditorKeys.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QTextBlock>
#include <QTimer>

namespace {

using DocumentCodePage::fromEditorText;
using DocumentCodePage::toEditorText;

class EditorLineEndsTest : public WindowFixture {
protected:
    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }

    // What "&Enregistrer" would write of the editor's text, scrambling aside.
    QByteArray savedBytes() const { return fromEditorText(window->editorText()); }

    void show(const QByteArray& bytes) { window->setEditorText(toEditorText(bytes)); }

    // The lines the editor shows, one paragraph each.
    QStringList shownLines() const
    {
        QStringList lines;
        for (QTextBlock b = editor()->document()->begin(); b.isValid(); b = b.next())
            lines.append(b.text());
        return lines;
    }

    void typeAt(int position, const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(position);
        editor()->setTextCursor(cursor);
        editor()->setFocus();
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(editor(), Qt::Key_Return, modifiers);
            else
                ModalDriver::typeText(editor(), QString(c));
        }
    }
};

struct RoundTripCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray everyByte()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

// Line ends of every kind in every order, at every distance from each other.
QByteArray mixedLineEnds()
{
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\n\n", "\r\r"};
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) {
        bytes.append(QByteArray(i % 7, char('a' + i % 26)));
        bytes.append(ends[(i * 5 + i / 7) % std::size(ends)]);
    }
    return bytes;
}

class EditorRoundTrip : public EditorLineEndsTest,
                        public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(EditorRoundTrip, TheTextReadBackGivesTheSameBytesAndEveryLineIsALine)
{
    const QByteArray& bytes = GetParam().bytes;
    show(bytes);
    EXPECT_EQ(savedBytes(), bytes);

    // Each line end is a paragraph break: no line is folded into another, and
    // each line shows its own characters.
    QByteArray normalised = bytes;
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList expected = DocumentCodePage::decode(normalised).split(u'\n');
    EXPECT_EQ(shownLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, EditorRoundTrip,
                         ::testing::ValuesIn(std::vector<RoundTripCase>{
                             {"UnixAndMacLines", "unix\nline\nmac\rcr"},
                             {"CrLfThenCr", "\r\n\r"},
                             {"LfThenCr", "\n\r"},
                             {"CrCrLf", "a\r\r\nb"},
                             {"LoneCrAtEnd", "fin\r"},
                             {"LoneLfAtStart", "\ndebut"},
                             {"OnlyACr", "\r"},
                             {"OnlyAnLf", "\n"},
                             {"Empty", ""},
                             {"CrLfLines", "un\r\ndeux\r\n"},
                             {"Nul", QByteArray("a\0b\r\0\n", 6)},
                             {"C1Range", "\x80\x81\x8D\x8F\x90\x9D\x9F\r\x85\n\x92"},
                             {"LineSeparatorInUtf8", "\xE2\x80\xA8\n\xE2\x80\xA9\r\n"},
                             {"NoBreakSpaces", "\xA0\r\xA0 \n"},
                             {"EveryByte", everyByte()},
                             {"MixedLineEnds", mixedLineEnds()},
                         }),
                         CaseName());

TEST_F(EditorLineEndsTest, EnterTypesTheLineEndOfTheLineItSplits)
{
    // (In a new text Enter is CR LF: ClorvaneWindowTest.) In a file with LF
    // line ends Enter types LF, and in a line ending with a lone CR, CR; the
    // line pressed in keeps its own line end.
    show("ab\ncd\ref");
    typeAt(1, QStringLiteral("\n"));
    EXPECT_EQ(savedBytes(), QByteArray("a\nb\ncd\ref"));
    typeAt(5, QStringLiteral("\n"));
    EXPECT_EQ(savedBytes(), QByteArray("a\nb\nc\rd\ref"));
    EXPECT_EQ(shownLines(), QStringList({"a", "b", "c", "d", "ef"}));
}

TEST_F(EditorLineEndsTest, EditsAndUndoKeepTheOtherLinesEnds)
{
    const QByteArray bytes = "unix\nline\nmac\rcr\r\nfin";
    show(bytes);
    typeAt(6, QStringLiteral("xy"));
    EXPECT_EQ(savedBytes(), QByteArray("unix\nlxyine\nmac\rcr\r\nfin"));
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(4);
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmac\rcr\r\nfin"));
    // Joining two lines takes away the first one's line end.
    cursor.setPosition(14);
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmaccr\r\nfin"));

    QTextDocument* doc = editor()->document();
    while (doc->isUndoAvailable())
        doc->undo();
    EXPECT_EQ(savedBytes(), bytes);
    while (doc->isRedoAvailable())
        doc->redo();
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmaccr\r\nfin"));
}

struct PasteCase {
    const char* name;
    QByteArray document;
    int position;
    QString pasted;
    QByteArray saved;
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPaste : public EditorLineEndsTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(EditorPaste, EachPastedLineBreakIsAnEnter)
{
    const PasteCase& c = GetParam();
    show(c.document);
    QApplication::clipboard()->setText(c.pasted);
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(c.position);
    editor()->setTextCursor(cursor);

    editor()->paste();

    EXPECT_EQ(savedBytes(), c.saved);
    editor()->undo();
    EXPECT_EQ(savedBytes(), c.document);
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, EditorPaste,
    ::testing::ValuesIn(std::vector<PasteCase>{
        {"UnixTextIntoANewText", "", 0, QStringLiteral("p1\np2\n"), "p1\r\np2\r\n"},
        {"WindowsTextIntoANewText", "", 0, QStringLiteral("p1\r\np2"), "p1\r\np2"},
        {"MacTextIntoANewText", "", 0, QStringLiteral("p1\rp2"), "p1\r\np2"},
        {"IntoALfLine", "ab\ncd\r\n", 1, QStringLiteral("p1\r\np2\np3"), "ap1\np2\np3b\ncd\r\n"},
        {"IntoACrLfLine", "ab\r\ncd\n", 1, QStringLiteral("p1\np2"), "ap1\r\np2b\r\ncd\n"},
        {"LineSeparatorStaysALoneLf", "ab", 1, QString(u'x') + QChar::LineSeparator + u'y',
         "ax\nyb"},
    }),
    CaseName());

// Keys pressed in a document shown as Charger shows it, and the bytes that
// "&Enregistrer" then writes. A removal takes away exactly what it covers, so
// a joined line ends as the second line did; Enter types the line end of the
// line it is typed in; a replacement removes first.
struct EditCase {
    const char* name;
    QByteArray document;
    const char* keys;
    QByteArray saved;
    QString clipboard = {};
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name << " [" << c.keys << "]";
}

class EditorEdits : public EditorLineEndsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditorEdits, WriteExactlyTheBytesTheKeysTyped)
{
    const EditCase& c = GetParam();
    show(c.document);
    if (!c.clipboard.isNull())
        QApplication::clipboard()->setText(c.clipboard);
    editor()->setFocus();
    for (const EditorKeys::Action& action : EditorKeys::parse(QLatin1String(c.keys)))
        EditorKeys::press(editor(), action);
    EXPECT_EQ(savedBytes(), c.saved);
    // Every line end is a line of its own.
    QByteArray lines = c.saved;
    lines.replace("\r\n", "\n").replace('\r', '\n');
    EXPECT_EQ(editor()->blockCount(), lines.count('\n') + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditorEdits,
    ::testing::ValuesIn(std::vector<EditCase>{
        // Enter on an empty line, where the text document would only reset
        // the paragraph's format.
        {"EnterTwiceInALfFile", "ab\ncd", "C-Home End Enter Enter 'x", "ab\n\nx\ncd"},
        {"EnterTwiceOnAnEmptyLfLine", "x\n\ny", "C-Home Down Home Enter Enter", "x\n\n\n\ny"},
        {"EnterOnAnEmptyCrLfLineOfAMixedFile", "a\r\n\r\nb\nc", "C-Home Down Home Enter",
         "a\r\n\r\n\r\nb\nc"},
        {"EnterOverTheOnlyLineEnd", "\n", "C-End S-Left Enter", "\n"},
        {"UndoAndRedoOfEnterOnAnEmptyLine", "ab\ncd", "C-Home End Enter Enter Undo Redo",
         "ab\n\n\ncd"},
        // Enter in a line ended by Shift+Enter.
        {"EnterBeforeAShiftEnter", "", "'a S-Enter Left Enter", "a\n\n"},
        {"EnterBeforeAShiftEnterInACrLine", "ab\rcd", "C-Home Right S-Enter Left Enter",
         "a\n\nb\rcd"},
        // What is copied or cut inside the editor is pasted back as it was.
        {"CopyKeepsANoBreakSpace",
         "a\xA0"
         "b\ncd",
         "C-Home S-Right S-Right S-Right Copy C-End Paste",
         "a\xA0"
         "b\ncda\xA0"
         "b"},
        {"CutKeepsANoBreakSpace",
         "a\xA0"
         "b\ncd",
         "C-Home S-Right S-Right Cut C-End Paste", "b\ncda\xA0"},
        {"MarksOfTheTextDocumentArePastedAsQuestionMarks", "ab", "C-End Paste", "abx?y?z",
         QStringLiteral("x") + QChar(0xFDD0) + u'y' + QChar(0xFDD1) + u'z'},
        // One rule for removals: the joined line ends as the second did.
        {"DeleteJoinsIntoTheSecondLinesEnd", "a\rb\nc", "C-Home End Del", "ab\nc"},
        {"BackspaceJoinsIntoTheSecondLinesEnd", "ab\rcd\nef", "C-Home Down Bksp", "abcd\nef"},
        {"BackspaceAfterAnEmptyLine", "x\r\rb\nc", "C-Home Down Down Bksp", "x\rb\nc"},
        {"ShiftEnterThenBackspaceGivesTheFileBack", "ab\rcd", "C-Home Right S-Enter Bksp",
         "ab\rcd"},
        {"EnterThenDeleteGivesTheFileBack", "ab\ncd\r\n", "C-Home Down Right Enter Left Del",
         "ab\ncd\r\n"},
        {"SelectionAcrossLinesDeleted", "ab\rcd\nef", "C-Home Right S-Right S-Right S-Right Del",
         "ad\nef"},
        {"SelectionFromALineStartDeleted", "ab\rcd\nef", "C-Home Down S-Down Bksp", "ab\ref"},
        {"SelectionAcrossLinesTypedOver", "ab\rcd\nef", "C-Home Right S-Right S-Right S-Right 'x",
         "axd\nef"},
        {"SelectionAcrossLinesCutAndPasted", "ab\rcd\nef",
         "C-Home Right S-Right S-Right S-Right Cut C-End Paste", "ad\nefb\nc"},
        {"InputMethodOverASelectionAcrossLines", "ab\rcd\nef",
         "C-Home Right S-Right S-Right S-Right ~x", "axd\nef"},
        {"MenuCutAcrossLines", "ab\rcd\nef", "C-Home Right S-Right S-Right S-Right MenuCut",
         "ad\nef"},
        {"MenuDeleteAcrossLines", "ab\rcd\nef", "C-Home Right S-Right S-Right S-Right MenuDelete",
         "ad\nef"},
        {"UndoOfAJoinBringsBothLineEndsBack", "a\rb\nc", "C-Home End Del Undo", "a\rb\nc"},
        // Enter over a selection: the same whichever way it was made.
        {"EnterOverASelectionMadeRightwards", "ab\rcd\ne",
         "C-Home Right S-Right S-Right S-Right Enter", "a\nd\ne"},
        {"EnterOverASelectionMadeLeftwards", "ab\rcd\ne",
         "C-Home Down Right S-Left S-Left S-Left Enter", "a\nd\ne"},
    }),
    CaseName());

// A text dragged within the editor moves as a cut and a paste would: the line
// it is taken from ends as the last line it reached did. A drag needs a
// display that runs one (the offscreen platform drops every drag at once).
TEST_F(EditorLineEndsTest, DraggingATextAcrossLinesMovesItAsCutAndPasteWould)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "drags need a display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    show("ab\rcd\nef");
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
    QTextCursor end = cursor;
    end.movePosition(QTextCursor::End);
    const QPoint target = editor()->cursorRect(end).center();

    QWidget* viewport = editor()->viewport();
    auto* drag = new QDrag(viewport);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("b\nc"));
    drag->setMimeData(data);
    QTimer::singleShot(0, viewport, [&] {
        QDragEnterEvent enter(target, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(target, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(target), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        // Ends the drag's own event loop; the drop is done.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(viewport, &escape);
    });
    drag->exec(Qt::MoveAction);

    EXPECT_EQ(savedBytes(), QByteArray("ad\nefb\nc"));
    editor()->undo();
    EXPECT_EQ(savedBytes(), QByteArray("ab\rcd\nef"));
}

TEST_F(EditorLineEndsTest, LoadThenSaveWritesTheFileBackByteForByte)
{
    const QString document = path(QStringLiteral("melange.sec"));
    const char text[] = "unix\nline\nmac\rcr\r\n\xA0\0fin\r";
    const QByteArray original = securedBytes(QByteArray(text, sizeof text - 1));
    writeBytes(document, original);
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document));
        entry("mnucharg")->trigger();
        ASSERT_EQ(driver.problems(), QString());
    }
    ModalDriver driver;
    entry("mnuenr")->trigger();
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(readBytes(document), original);
}

TEST_F(EditorLineEndsTest, OpenThenPanelSaveWritesThePlainBytesScrambled)
{
    const QString notes = path(QStringLiteral("notes.txt"));
    const QByteArray plain = "[section]\ncle=valeur\n\rfin sans retour";
    writeBytes(notes, plain);
    const QString directory = makeDir(QStringLiteral("documents"));
    ASSERT_TRUE(dir1()->setPath(directory));
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(notes));
        entry("mnuouvrir")->trigger();
        ASSERT_EQ(driver.problems(), QString());
    }
    entry("mnuenreg")->trigger();
    QTest::mouseClick(text2(), Qt::LeftButton);
    ModalDriver::typeText(text2(), QStringLiteral("notes"));
    ModalDriver driver;
    driver.then(ModalDriver::click(QMessageBox::No));

    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);

    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(readBytes(directory + QStringLiteral("/notes.sec")), securedBytes(plain));
}

} // namespace
