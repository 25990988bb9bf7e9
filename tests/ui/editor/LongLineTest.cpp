// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "editor/LongLines.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>

// A line of tens of thousands of characters with no break opportunity is held
// as several paragraphs (the time it takes is measured in bench/LongLineLoad.cpp).
// For the user and for the file those joins are nothing: the text comes back
// byte for byte after edits next to and away from them, a copy gives the
// characters alone, and the cursor keys cross them as they cross characters.
namespace {

using DocumentCodePage::fromEditorText;
using DocumentCodePage::toEditorText;

// Longer than a paragraph may be, with no space, no punctuation: no break anywhere.
QByteArray noBreak(int length, int seed = 0)
{
    QByteArray line(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        line[i] = char('a' + (i * 7 + seed) % 26);
    return line;
}

class LongLine : public WindowFixture {
protected:
    static constexpr int Length = 30000;

    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }
    QTextDocument* document() const { return editor()->document(); }
    QByteArray savedBytes() const { return fromEditorText(window->editorText()); }

    // One short line with a lone LF, the long line with a lone CR, a short last line.
    void showDocument()
    {
        line = noBreak(Length);
        bytes = "avant\n" + line + "\rapr\xE8s";
        window->setEditorText(toEditorText(bytes));
        editor()->setFocus();
        QTest::qWait(0);
    }

    // The document position of a character of the long line, joins counted.
    int positionOf(int offset) const
    {
        int position = 6; // "avant" and its line end
        for (QTextBlock block = document()->findBlock(position); block.isValid();
             block = block.next()) {
            if (offset < block.length() - 1 || !block.next().isValid())
                return position + offset;
            offset -= block.length() - 1;
            position = block.next().position();
        }
        return position + offset;
    }

    // The offset in the long line of a document position.
    int offsetOf(int position) const
    {
        int offset = 0;
        for (QTextBlock block = document()->findBlock(6); block.isValid(); block = block.next()) {
            if (position < block.position() + block.length())
                return offset + position - block.position();
            offset += block.length() - 1;
        }
        return offset;
    }

    // Where two paragraphs of the long line meet: the offset of the first
    // character of the second.
    std::vector<int> joins() const
    {
        std::vector<int> out;
        int offset = 0;
        for (QTextBlock block = document()->findBlock(6); block.next().isValid();
             block = block.next()) {
            offset += block.length() - 1;
            if (offset >= Length)
                break;
            out.push_back(offset);
        }
        return out;
    }

    void placeCursor(int offset)
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(positionOf(offset));
        editor()->setTextCursor(cursor);
    }

    QByteArray line;
    QByteArray bytes;
};

TEST_F(LongLine, IsHeldInParagraphsAndWrittenBackByteForByteAfterEditsInItsMiddle)
{
    showDocument();
    EXPECT_EQ(savedBytes(), bytes);
    const std::vector<int> at = joins();
    ASSERT_GE(at.size(), 3u) << "the line is held in pieces";
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), LongLines::DefaultLongest + 1)
            << "paragraph " << block.blockNumber();

    // A character typed in a piece's middle; Backspace twice just after a
    // join, Delete just before one, Backspace at the start of a piece: each
    // takes the characters on either side of the join, never the join.
    QByteArray expected = line;
    placeCursor(at[0] + 100);
    QTest::keyClicks(editor(), QStringLiteral("X"));
    expected.insert(at[0] + 100, 'X');
    int join = joins()[1];
    placeCursor(join + 1);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    expected.remove(join - 1, 2);
    join = joins()[2];
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(positionOf(join) - 1); // the end of the piece before
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    expected.remove(join, 1);
    join = joins()[0];
    cursor.setPosition(positionOf(join)); // the start of the piece after
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    expected.remove(join - 1, 1);
    EXPECT_EQ(savedBytes(), "avant\n" + expected + "\rapr\xE8s");

    // Undo gives every step back.
    for (int step = 0; step < 5; ++step)
        editor()->undo();
    EXPECT_EQ(savedBytes(), bytes);
}

TEST_F(LongLine, EnterEndsTheLineWithItsLineEndAndDeletionsKeepTheJoins)
{
    showDocument();
    const int at = joins()[1] - 10;
    placeCursor(at);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(savedBytes(), "avant\n" + line.left(at) + "\r" + line.mid(at) + "\rapr\xE8s");
    // At the very start of a piece too: the break goes where the join was.
    const int join = joins().back();
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(document()->findBlock(positionOf(join)).position());
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Return);
    QByteArray expected = line;
    expected.insert(join, '\r');
    expected.insert(at, '\r');
    EXPECT_EQ(savedBytes(), "avant\n" + expected + "\rapr\xE8s");
    editor()->undo();
    editor()->undo();
    EXPECT_EQ(savedBytes(), bytes);

    // A selection from the first line into a piece, deleted or typed over: the
    // joined paragraph goes on as the piece did, with no line end of the first.
    for (const bool typeOver : {false, true}) {
        const int to = joins()[0] + 10;
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(positionOf(to), QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        if (typeOver)
            QTest::keyClicks(editor(), QStringLiteral("Z"));
        else
            QTest::keyClick(editor(), Qt::Key_Delete);
        EXPECT_EQ(savedBytes(),
                  "av" + QByteArray(typeOver ? "Z" : "") + line.mid(to) + "\rapr\xE8s")
            << (typeOver ? "typed over" : "deleted");
        editor()->undo();
        ASSERT_EQ(savedBytes(), bytes);
    }
}

TEST_F(LongLine, CopyAcrossJoinsGivesTheCharactersAlone)
{
    showDocument();
    const std::vector<int> at = joins();
    const int from = at[0] - 50;
    const int to = at[2] + 50;
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(positionOf(from));
    cursor.setPosition(positionOf(to), QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
    editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(line.mid(from, to - from)));

    // Pasted back at the end of the short last line, it comes back as it was.
    editor()->moveCursor(QTextCursor::End);
    editor()->paste();
    EXPECT_EQ(savedBytes(), bytes + line.mid(from, to - from));

    // A whole long line pasted goes in pieces, and is written back whole.
    const QByteArray pasted = noBreak(Length, 3);
    QApplication::clipboard()->setText(QString::fromLatin1(pasted));
    editor()->paste();
    EXPECT_EQ(savedBytes(), bytes + line.mid(from, to - from) + pasted);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), LongLines::DefaultLongest + 1)
            << "paragraph " << block.blockNumber();
}

TEST_F(LongLine, CursorKeysCrossJoinsAsTheyCrossCharacters)
{
    showDocument();
    const int join = joins()[1];
    const int from = join - 3;
    placeCursor(from);
    for (int step = 1; step <= 6; ++step) {
        QTest::keyClick(editor(), Qt::Key_Right);
        EXPECT_EQ(offsetOf(editor()->textCursor().position()), from + step) << "Right " << step;
    }
    for (int step = 1; step <= 6; ++step) {
        QTest::keyClick(editor(), Qt::Key_Left);
        EXPECT_EQ(offsetOf(editor()->textCursor().position()), from + 6 - step) << "Left " << step;
    }
    // A selection made with Shift+Right holds as many characters as keys pressed.
    for (int step = 0; step < 6; ++step)
        QTest::keyClick(editor(), Qt::Key_Right, Qt::ShiftModifier);
    editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(line.mid(from, 6)));
    // Typed over, the selection goes and the rest of the line stays one line.
    QTest::keyClicks(editor(), QStringLiteral("Y"));
    EXPECT_EQ(savedBytes(), "avant\n" + line.left(from) + "Y" + line.mid(from + 6) + "\rapr\xE8s");
}

TEST_F(LongLine, APieceGrownPastItsLimitIsSplitInTheSameUndoStep)
{
    showDocument();
    const int at = joins()[0] / 2;
    placeCursor(at);
    // A paste, then keys, taking the piece past its limit, then again the
    // new piece past its own.
    QApplication::clipboard()->setText(QString(4000, QLatin1Char('z')));
    editor()->paste();
    QTest::keyClicks(editor(), QString(200, QLatin1Char('y')));
    editor()->paste();
    editor()->paste();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), LongLines::DefaultLongest + 1)
            << "paragraph " << block.blockNumber();
    QByteArray expected = line;
    expected.insert(at, QByteArray(4000, 'z') + QByteArray(200, 'y') + QByteArray(8000, 'z'));
    EXPECT_EQ(savedBytes(), "avant\n" + expected + "\rapr\xE8s");

    // Every undo step takes something away: none is a split alone.
    QByteArray previous = savedBytes();
    int steps = 0;
    while (document()->isUndoAvailable() && steps < 100) {
        editor()->undo();
        const QByteArray now = savedBytes();
        EXPECT_LT(now.size(), previous.size()) << "undo step " << steps;
        previous = now;
        ++steps;
    }
    EXPECT_EQ(savedBytes(), bytes);
}

TEST_F(LongLine, AssistiveTechnologiesReadTheCharactersAlone)
{
    showDocument();
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(editor())->textInterface();
    ASSERT_NE(text, nullptr);
    const QString whole =
        QStringLiteral("avant\n") + QString::fromLatin1(line) + QStringLiteral("\napr\u00E8s");
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    // Offsets on both sides of a join, the caret and a selection across it.
    const int join = joins()[1];
    EXPECT_EQ(text->text(6 + join - 2, 6 + join + 2), QString::fromLatin1(line.mid(join - 2, 4)));
    placeCursor(join + 1);
    EXPECT_EQ(text->cursorPosition(), 6 + join + 1);
    text->setSelection(0, 6 + join - 5, 6 + join + 5);
    editor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(line.mid(join - 5, 10)));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(end - start, 10);
}

} // namespace
