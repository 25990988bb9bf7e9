// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorLines.h"

#include "editor/EditorTextCodec.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

// Maps between positions in the editor's document and offsets that skip the joins, and keeps
// paragraphs within the length allowed. EditorTextCodec moves whole texts in and out and reports
// whether it met joins or other line ends; these two flags later decide whether text() reads by
// paragraph and whether joins are looked for. Offsets come from an index built on first demand and
// marked stale by a change. An edit runs settle() inside its edit block, and changed() counts the
// removed joins in the old index before the new one is built.
EditorLines::EditorLines(QPlainTextEdit& editor, LongLines longLines)
    : m_editor(editor)
    , m_longLines(longLines)
{
}

LineEnd EditorLines::lineEndOf(const QTextBlock& block)
{
    // A paragraph whose format lacks the property gives 0, which is CrLf.
    return LineEnd(block.blockFormat().intProperty(Property));
}

bool EditorLines::endsInJoin(const QTextBlock& block)
{
    return lineEndOf(block) == LineEnd::Join && block.next().isValid();
}

LineEnd EditorLines::lineEndOfLine(QTextBlock block)
{
    while (endsInJoin(block))
        block = block.next();
    const LineEnd end = lineEndOf(block);
    // A join on the document's last paragraph has nothing to go on into, so the walk stops there
    // and CrLf is given in its place.
    return end == LineEnd::Join ? LineEnd::CrLf : end;
}

void EditorLines::setLineEnd(QTextCursor& cursor, LineEnd lineEnd)
{
    if (lineEndOf(cursor.block()) == lineEnd)
        return;
    QTextBlockFormat format = cursor.blockFormat();
    format.setProperty(Property, int(lineEnd));
    cursor.setBlockFormat(format);
}

void EditorLines::setText(QString text)
{
    const EditorTextCodec::Shape shape =
        EditorTextCodec::write(m_editor, std::move(text), m_longLines);
    m_joins = shape.joins;
    m_otherLineEnds = shape.otherLineEnds;
    m_joinsFresh = false;
}

QTextDocument& EditorLines::document() const
{
    return *m_editor.document();
}

bool EditorLines::setTextInPieces(const DocumentFiles::EditorTextSource& pieces)
{
    m_joinsFresh = false;
    const std::optional<EditorTextCodec::Shape> shape =
        EditorTextCodec::writeInPieces(document(), pieces, m_longLines);
    if (!shape)
        return false;
    m_joins = shape->joins;
    m_otherLineEnds = shape->otherLineEnds;
    return true;
}

bool EditorLines::textPieces(const DocumentFiles::TextPiece& piece) const
{
    // With both flags false the raw text will do, its paragraph breaks standing for CR LF;
    // otherwise the paragraph formats are read, to drop joins and put U+2028 or CR back.
    return EditorTextCodec::readInPieces(document(), m_joins || m_otherLineEnds, piece);
}

QString EditorLines::text() const
{
    return EditorTextCodec::read(document(), m_joins || m_otherLineEnds);
}

void EditorLines::removeAt(QString& text, const std::vector<qsizetype>& positions)
{
    if (positions.empty())
        return;
    QChar* chars = text.data();
    qsizetype to = positions.front();
    // One pass, moving the stretch after each position down over the gap: "abcdef" without 1 and 3
    // moves "c" to 1 and "ef" to 2, leaving "acef". A repeated position would make next - from
    // negative, so they must strictly ascend.
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const qsizetype from = positions[p] + 1;
        const qsizetype next = p + 1 < positions.size() ? positions[p + 1] : text.size();
        std::memmove(chars + to, chars + from, std::size_t(next - from) * sizeof(QChar));
        to += next - from;
    }
    text.truncate(to);
}

QString EditorLines::selectedText(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::vector<qsizetype> joins;
    for (QTextBlock block = cursor.document()->findBlock(start);
         block.isValid() && block.position() < end; block = block.next()) {
        const int separator = block.position() + block.length() - 1;
        // With "abc" joined to "def" and positions 1 to 6 selected, the break at 3 is index 2 of
        // the selected text, and "bcde" is left. A break at `end` itself is not selected.
        if (separator >= start && separator < end && endsInJoin(block))
            joins.push_back(separator - start);
    }
    removeAt(text, joins);
    return text;
}

QString EditorLines::copiedText(const QTextCursor& cursor)
{
    return selectedText(cursor).replace(QChar::ParagraphSeparator, u'\n');
}

void EditorLines::refreshJoins() const
{
    if (m_joinsFresh)
        return;
    m_joinsFresh = true;
    m_joinPositions.clear();
    m_joinOffsets.clear();
    // A document that never had a join has none to look for: offsets are
    // positions, and a key typed need not cross every paragraph.
    if (!m_joins)
        return;
    for (QTextBlock block = document().begin(); block.isValid(); block = block.next()) {
        if (endsInJoin(block)) {
            const int position = block.position() + block.length() - 1;
            // For "abc", "def" and "gh" joined, the breaks are at positions 3 and 7 and get
            // offsets 3 and 6, those of "d" and "g". Both lists ascend, as the binary searches
            // need.
            m_joinOffsets.push_back(position - int(m_joinPositions.size()));
            m_joinPositions.push_back(position);
        }
    }
}

bool EditorLines::onlyJoinsBetween(int a, int b) const
{
    if (a > b)
        std::swap(a, b);
    for (int at = a; at < b; ++at) {
        const QTextBlock block = document().findBlock(at);
        if (at != block.position() + block.length() - 1 || !endsInJoin(block))
            return false;
    }
    return true;
}

int EditorLines::offsetOf(int position) const
{
    refreshJoins();
    // Counts the joins strictly before the position: with joins at 3 and 7, positions 3 and 4 both
    // give offset 3, being the two sides of one join.
    const auto before = std::lower_bound(m_joinPositions.begin(), m_joinPositions.end(), position);
    return position - int(before - m_joinPositions.begin());
}

int EditorLines::positionOf(int offset) const
{
    refreshJoins();
    // An offset at a join gives the position before its break: with the same joins, 3 stays 3
    // while 4 becomes 5.
    const auto before = std::lower_bound(m_joinOffsets.begin(), m_joinOffsets.end(), offset);
    return offset + int(before - m_joinOffsets.begin());
}

int EditorLines::characterCount() const
{
    return offsetOf(document().characterCount() - 1);
}

QString EditorLines::textBetween(int startOffset, int endOffset) const
{
    const int end = document().characterCount() - 1;
    QTextCursor cursor(&document());
    // QTextCursor refuses a position out of range and stays put, so offsets beyond the text are
    // brought to its ends.
    cursor.setPosition(std::clamp(positionOf(startOffset), 0, end));
    cursor.setPosition(std::clamp(positionOf(endOffset), 0, end), QTextCursor::KeepAnchor);
    return copiedText(cursor);
}

bool EditorLines::startsInsideACharacter(const QTextBlock& block)
{
    const QChar first = block.document()->characterAt(block.position());
    return first.isMark() || first.isLowSurrogate();
}

void EditorLines::settle(int from, int to)
{
    const int last = document().characterCount() - 1;
    // Moves with the cuts made before it.
    QTextCursor end(&document());
    end.setPosition(std::clamp(to, 0, last));
    QTextBlock block = document().findBlock(std::clamp(from, 0, last));
    // The paragraph before may end in a join that now meets an empty one.
    if (block.previous().isValid())
        block = block.previous();
    QTextCursor cursor(&document());
    while (block.isValid()) {
        // A join next to an empty paragraph goes: the two are one paragraph,
        // which ends as the second did; so does one before a mark, or the
        // second half of a pair, which belong with the character before.
        while (endsInJoin(block) && (block.length() == 1 || block.next().length() == 1 ||
                                     startsInsideACharacter(block.next()))) {
            // Read before deleteChar() merges the two paragraphs, after which the second one's
            // line end could be lost.
            const LineEnd next = lineEndOf(block.next());
            cursor.setPosition(block.position() + block.length() - 1);
            cursor.deleteChar();
            setLineEnd(cursor, next);
            block = cursor.block();
        }
        // Comes after the merging, which can make a paragraph too long; length() counts the
        // paragraph break, hence the 1.
        if (block.length() - 1 > m_longLines.longest()) {
            const std::vector<qsizetype> at = m_longLines.cuts(block.text());
            const int start = block.position();
            // From the last cut back, so that the positions of the others hold;
            // each new paragraph takes the line end of the one it comes from.
            for (auto cut = at.rbegin(); cut != at.rend(); ++cut) {
                cursor.setPosition(start + int(*cut));
                cursor.insertBlock();
                QTextCursor before(cursor.block().previous());
                // insertBlock() copies the format, so just the piece before the cut needs
                // changing: an Lf line cut at 100 and 200 becomes Join, Join, Lf.
                setLineEnd(before, LineEnd::Join);
            }
            m_joins = true;
            block = document().findBlock(start);
            for (std::size_t piece = 0; piece < at.size(); ++piece)
                block = block.next();
        }
        if (block.position() + block.length() > end.position())
            break;
        block = block.next();
    }
}

EditorLines::TextChange EditorLines::changed(int from, int charsRemoved, int charsAdded)
{
    const bool fresh = m_joinsFresh;
    // Before `from` the joins are those there were; in what was removed, only
    // the index made before the change knows them.
    int joinsRemoved = 0;
    if (fresh) {
        const auto first = std::lower_bound(m_joinPositions.begin(), m_joinPositions.end(), from);
        const auto past =
            std::lower_bound(m_joinPositions.begin(), m_joinPositions.end(), from + charsRemoved);
        // With joins at 3 and 7, removing 4 positions from 2 on takes the join at 3 along, so 3
        // characters are reported.
        joinsRemoved = int(past - first);
    }
    m_joinsFresh = false;
    TextChange change;
    // Builds the index of the changed document, which then stands ready to tell the joins that the
    // next change removes.
    change.offset = offsetOf(from);
    change.removed = charsRemoved - joinsRemoved;
    // A text set whole is reported one character longer than it is.
    QTextCursor added(&document());
    const int last = document().characterCount() - 1;
    added.setPosition(std::clamp(from, 0, last));
    added.setPosition(std::clamp(from + charsAdded, 0, last), QTextCursor::KeepAnchor);
    change.inserted = copiedText(added);
    return change;
}
