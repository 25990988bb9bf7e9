// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LineEndEditing.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace LineEndEditing {

namespace {

// Each paragraph's line end sits in its block format, so these edits carry it along by hand
// whenever paragraphs are joined or split. The insertions all begin with removeSelection, and
// every break is made by insertLineBreak; insertEnter and insertTyped only choose the line end to
// pass. The edit blocks nest, so one call stays one undo step however many inner calls it makes.
constexpr char16_t BeginningOfFrame = 0xFDD0;
constexpr char16_t EndOfFrame = 0xFDD1;

} // namespace

void removeSelection(QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return;
    // Read before the removal, which may merge this paragraph into the first one.
    const LineEnd last =
        EditorLines::lineEndOf(cursor.document()->findBlock(cursor.selectionEnd()));
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Whichever paragraph's format the text document kept for the joined
    // line, it ends as the last line the removal reached.
    EditorLines::setLineEnd(cursor, last);
    cursor.endEditBlock();
}

void insertLineBreak(QTextCursor& cursor, LineEnd lineEnd)
{
    cursor.beginEditBlock();
    removeSelection(cursor);
    // The paragraph made after the cursor keeps the line's own end; the one
    // before it ends with the new break.
    const LineEnd own = EditorLines::lineEndOf(cursor.block());
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(EditorLines::Property, int(own));
    cursor.insertBlock(format);
    EditorLines::setLineEnd(cursor, own);
    // A copy steps back, so the caller's cursor stays at the start of the new paragraph. An Lf
    // break inside "ab|cd" ending in CrLf leaves "ab" with Lf and "cd" with CrLf.
    QTextCursor before = cursor;
    before.movePosition(QTextCursor::PreviousBlock);
    EditorLines::setLineEnd(before, lineEnd);
    cursor.endEditBlock();
}

void insertEnter(QTextCursor& cursor)
{
    cursor.beginEditBlock();
    removeSelection(cursor);
    // Looked up after the removal, so the line end is that of the line left.
    insertLineBreak(cursor, EditorLines::lineEndOfLine(cursor.block()));
    cursor.endEditBlock();
}

bool insertTyped(QTextCursor& cursor, QStringView text)
{
    bool otherLineEnds = false;
    cursor.beginEditBlock();
    removeSelection(cursor);
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!EditorLines::isLineBreak(c)) {
            piece.append(c == BeginningOfFrame || c == EndOfFrame
                             ? QChar(QChar::ReplacementCharacter)
                             : QChar(c));
            continue;
        }
        // Text gathered so far must go in before the break that follows it.
        cursor.insertText(piece);
        piece.clear();
        // CR LF is one break: the LF is skipped here.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        const LineEnd lineEnd =
            c == QChar::LineSeparator ? LineEnd::Lf : EditorLines::lineEndOfLine(cursor.block());
        insertLineBreak(cursor, lineEnd);
        otherLineEnds = otherLineEnds || lineEnd != LineEnd::CrLf;
    }
    cursor.insertText(piece);
    cursor.endEditBlock();
    return otherLineEnds;
}

bool needsTyping(QStringView text)
{
    // These tests must match the cases insertTyped's loop sets apart.
    for (QChar c : text)
        if (EditorLines::isLineBreak(c.unicode()) || c == BeginningOfFrame || c == EndOfFrame)
            return true;
    return false;
}

} // namespace LineEndEditing
