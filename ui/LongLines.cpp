// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongLines.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

namespace {

// A cut is moved back to just after a space when there is one this near.
constexpr qsizetype SpaceReach = 256;

// Cuts the line [start, end) of `chars` into pieces.
void cutLine(const char16_t* chars, qsizetype start, qsizetype end, std::vector<qsizetype>& out)
{
    qsizetype from = start;
    while (end - from > LongLines::Longest) {
        qsizetype cut = from + LongLines::Piece;
        qsizetype afterSpace = 0;
        for (qsizetype c = cut; c > cut - SpaceReach; --c) {
            if (chars[c - 1] == u' ' || chars[c - 1] == u'\t') {
                afterSpace = c;
                break;
            }
        }
        if (afterSpace > 0) {
            cut = afterSpace;
        } else {
            // Never between the halves of a surrogate pair, nor before a mark
            // that belongs with the character before it.
            while (cut > from + 1 &&
                   (QChar::isLowSurrogate(chars[cut]) || QChar::isMark(char32_t(chars[cut]))))
                --cut;
        }
        out.push_back(cut);
        from = cut;
    }
}

// True when positions a and b are the two sides of one join.
bool acrossJoin(const QTextDocument* document, int a, int b)
{
    if (a > b)
        std::swap(a, b);
    if (b != a + 1)
        return false;
    const QTextBlock block = document->findBlock(a);
    return a == block.position() + block.length() - 1 && LineEndEditing::endsInJoin(block);
}

} // namespace

LongLines::LongLines(QPlainTextEdit* editor)
    : QObject(editor)
    , m_editor(editor)
{
    watch(editor->document());
}

void LongLines::watch(QTextDocument* document)
{
    disconnect(m_watched);
    m_splitQueued = false;
    m_changedFrom = m_changedTo = 0;
    // A piece that grows past Longest is split once the edit is over; a text
    // set whole (undo and redo off) is split as it goes in, and so is what
    // insertTyped and keyPress put in.
    m_watched = connect(
        document, &QTextDocument::contentsChange, this, [this, document](int at, int, int added) {
            // A change LongLines splits itself needs no split after it,
            // though it moves the range of one already waiting.
            if ((m_splitting && !m_splitQueued) || !document->isUndoRedoEnabled() || added == 0)
                return;
            if (!m_splitQueued) {
                m_changedFrom = at;
                m_changedTo = at + added;
            } else {
                m_changedFrom = std::min(m_changedFrom, at);
                m_changedTo = std::max(m_changedTo, at + added);
            }
            const QTextBlock first = document->findBlock(m_changedFrom);
            const QTextBlock last = document->findBlock(m_changedTo);
            if (m_splitQueued || (first == last && first.length() <= Longest + 1))
                return;
            m_splitQueued = true;
            QMetaObject::invokeMethod(this, &LongLines::splitLongBlocks, Qt::QueuedConnection);
        });
}

std::vector<qsizetype> LongLines::cuts(QStringView text)
{
    std::vector<qsizetype> out;
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    // A line is longer than Longest exactly when no break lies in the Longest + 1
    // characters from its start: each step looks back from the end of that
    // window to the last break in it, so a text of short lines is crossed
    // reading a few characters in every Longest.
    while (size - lineStart > Longest) {
        qsizetype last = lineStart + Longest;
        while (last >= lineStart && !LineEndEditing::isLineBreak(chars[last]))
            --last;
        if (last >= lineStart) {
            lineStart = last + 1;
            continue;
        }
        qsizetype end = lineStart + Longest + 1;
        while (end < size && !LineEndEditing::isLineBreak(chars[end]))
            ++end;
        cutLine(chars, lineStart, end, out);
        lineStart = end + 1;
    }
    return out;
}

QString LongLines::selectedText(const QTextCursor& cursor)
{
    QString text = cursor.selectedText();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::vector<qsizetype> joins;
    for (QTextBlock block = cursor.document()->findBlock(start);
         block.isValid() && block.position() < end; block = block.next()) {
        const int separator = block.position() + block.length() - 1;
        if (separator >= start && separator < end && LineEndEditing::endsInJoin(block))
            joins.push_back(separator - start);
    }
    removeAt(text, joins);
    return text;
}

QString LongLines::copiedText(const QTextCursor& cursor)
{
    return selectedText(cursor).replace(QChar::ParagraphSeparator, u'\n');
}

bool LongLines::isBackspace(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier);
}

void LongLines::removeAt(QString& text, const std::vector<qsizetype>& positions)
{
    if (positions.empty())
        return;
    QChar* chars = text.data();
    qsizetype to = positions.front();
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const qsizetype from = positions[p] + 1;
        const qsizetype next = p + 1 < positions.size() ? positions[p + 1] : text.size();
        std::memmove(chars + to, chars + from, std::size_t(next - from) * sizeof(QChar));
        to += next - from;
    }
    text.truncate(to);
}

void LongLines::insertTyped(QTextCursor& cursor, QStringView text)
{
    // The split comes before the edit block ends, and so before the text
    // document lays out what went in.
    const QScopedValueRollback splitting(m_splitting, true);
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    const bool otherLineEnds = LineEndEditing::insertTyped(cursor, text);
    splitBlocks(start, cursor.position());
    cursor.endEditBlock();
    m_readByParagraph = m_readByParagraph || otherLineEnds;
}

bool LongLines::keyPress(QKeyEvent* event, const std::function<void()>& pass)
{
    QTextDocument* document = m_editor->document();
    const bool moveByCharacter = event->matches(QKeySequence::MoveToNextChar) ||
                                 event->matches(QKeySequence::MoveToPreviousChar) ||
                                 event->matches(QKeySequence::SelectNextChar) ||
                                 event->matches(QKeySequence::SelectPreviousChar) ||
                                 event->matches(QKeySequence::MoveToNextWord) ||
                                 event->matches(QKeySequence::MoveToPreviousWord) ||
                                 event->matches(QKeySequence::SelectNextWord) ||
                                 event->matches(QKeySequence::SelectPreviousWord);
    if (moveByCharacter) {
        // A move that only crossed a join has moved over nothing: it goes on.
        for (int again = 0; again < 64; ++again) {
            const int before = m_editor->textCursor().position();
            pass();
            if (!acrossJoin(document, before, m_editor->textCursor().position()))
                break;
        }
        return true;
    }
    if (m_editor->isReadOnly())
        return false;
    QTextCursor cursor = m_editor->textCursor();
    const bool backspace = isBackspace(*event);
    const bool deleteKey = event->matches(QKeySequence::Delete);
    if (!cursor.hasSelection() && (backspace || deleteKey)) {
        // Next to a join the character deleted is the one beyond it.
        while (backspace && cursor.atBlockStart() &&
               LineEndEditing::endsInJoin(cursor.block().previous()))
            cursor.setPosition(cursor.block().previous().position() +
                               cursor.block().previous().length() - 1);
        while (deleteKey && cursor.atBlockEnd() && LineEndEditing::endsInJoin(cursor.block()))
            cursor.setPosition(cursor.block().next().position());
        m_editor->setTextCursor(cursor);
        return false;
    }
    // A key that takes a piece past Longest and the split that follows are
    // one undo step; any other key is left out of an edit block, so that the
    // text document merges it with the keys around it as it does elsewhere.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (!typed || cursor.block().length() + event->text().size() <= Longest + 1)
        return false;
    const int start = cursor.selectionStart();
    const QScopedValueRollback splitting(m_splitting, true);
    QTextCursor step(document);
    step.beginEditBlock();
    pass();
    splitBlocks(start, m_editor->textCursor().position());
    step.endEditBlock();
    return true;
}

void LongLines::splitLongBlocks()
{
    m_splitQueued = false;
    const QScopedValueRollback splitting(m_splitting, true);
    QTextCursor step(m_editor->document());
    // Something other than a key or a paste made a piece too long (an input
    // method, say): the split joins that edit's undo step where it can.
    step.joinPreviousEditBlock();
    splitBlocks(m_changedFrom, m_changedTo);
    step.endEditBlock();
}

void LongLines::splitBlocks(int from, int to)
{
    QTextDocument* document = m_editor->document();
    const int end = document->characterCount() - 1;
    const QTextBlock last = document->findBlock(std::clamp(to, 0, end));
    QTextCursor cursor(document);
    for (QTextBlock block = document->findBlock(std::clamp(from, 0, end)); block.isValid();
         block = block.next()) {
        const bool wasLast = block == last;
        if (block.length() > Longest + 1) {
            const std::vector<qsizetype> at = cuts(block.text());
            // From the last cut back, so that the positions of the others hold;
            // each new paragraph takes the line end of the one it comes from.
            for (auto cut = at.rbegin(); cut != at.rend(); ++cut) {
                cursor.setPosition(block.position() + int(*cut));
                cursor.insertBlock();
                QTextCursor before(cursor.block().previous());
                LineEndEditing::setLineEnd(before, LineEnd::Join);
            }
            m_readByParagraph = true;
            for (std::size_t piece = 0; piece < at.size(); ++piece)
                block = block.next();
        }
        if (wasLast)
            break;
    }
}
