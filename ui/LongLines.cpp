// SPDX-License-Identifier: GPL-3.0-or-later
#include "LongLines.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

namespace {

// A cut is moved back to just after a space when there is one this near.
constexpr qsizetype SpaceReach = 256;

bool isLineBreak(char16_t c)
{
    return c <= u'\r' ? (c == u'\n' || c == u'\r')
                      : (c == QChar::LineSeparator || c == QChar::ParagraphSeparator);
}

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

void setLineEnd(const QTextBlock& block, LineEnd lineEnd)
{
    if (LongLines::lineEnd(block) == lineEnd)
        return;
    QTextBlockFormat format = block.blockFormat();
    format.setProperty(LineEndProperty, int(lineEnd));
    QTextCursor(block).setBlockFormat(format);
}

// True when positions a and b are the two sides of one join.
bool acrossJoin(const QTextDocument* document, int a, int b)
{
    if (a > b)
        std::swap(a, b);
    if (b != a + 1)
        return false;
    const QTextBlock block = document->findBlock(a);
    return a == block.position() + block.length() - 1 && LongLines::endsInJoin(block);
}

} // namespace

LongLines::LongLines(QPlainTextEdit* editor)
    : QObject(editor)
    , m_editor(editor)
{
    // A piece that grows past Longest is split once the edit is over; a text
    // set whole (undo and redo off) is split as it goes in.
    QTextDocument* document = editor->document();
    connect(document, &QTextDocument::contentsChange, this,
            [this, document](int at, int, int added) {
                if (!document->isUndoRedoEnabled() || added == 0)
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
        while (last >= lineStart && !isLineBreak(chars[last]))
            --last;
        if (last >= lineStart) {
            lineStart = last + 1;
            continue;
        }
        qsizetype end = lineStart + Longest + 1;
        while (end < size && !isLineBreak(chars[end]))
            ++end;
        cutLine(chars, lineStart, end, out);
        lineStart = end + 1;
    }
    return out;
}

LineEnd LongLines::lineEnd(const QTextBlock& block)
{
    return LineEnd(block.blockFormat().intProperty(LineEndProperty));
}

bool LongLines::endsInJoin(const QTextBlock& block)
{
    return lineEnd(block) == LineEnd::Join && block.next().isValid();
}

LineEnd LongLines::lineEndOfLine(QTextBlock block)
{
    while (endsInJoin(block))
        block = block.next();
    const LineEnd end = lineEnd(block);
    return end == LineEnd::Join ? LineEnd::CrLf : end;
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
        if (separator >= start && separator < end && endsInJoin(block))
            joins.push_back(separator - start);
    }
    removeAt(text, joins);
    return text;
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

void LongLines::insertText(QTextCursor& cursor, const QString& text)
{
    cursor.beginEditBlock();
    const Merge merge = mergeOf(cursor);
    const int start = cursor.selectionStart();
    cursor.removeSelectedText();
    merge.apply(m_editor->document());
    const LineEnd lineBreak = lineEndOfLine(cursor.block());
    const std::vector<qsizetype> joins = cuts(text);
    auto join = joins.begin();
    qsizetype from = 0;
    // Each break, real or a join, splits the block the cursor is in; the part
    // before it takes the break's line end, the part after keeps the block's.
    const auto breakHere = [&cursor](LineEnd lineEnd) {
        cursor.insertBlock();
        setLineEnd(cursor.block().previous(), lineEnd);
    };
    for (qsizetype i = 0; i <= text.size(); ++i) {
        while (join != joins.end() && *join == i) {
            cursor.insertText(text.sliced(from, i - from));
            breakHere(LineEnd::Join);
            from = i;
            ++join;
        }
        if (i == text.size())
            break;
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator)
            continue;
        cursor.insertText(text.sliced(from, i - from));
        // CR LF is one break, as in a pasted Windows text.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        breakHere(lineBreak);
        from = i + 1;
    }
    cursor.insertText(text.sliced(from));
    if (!joins.empty())
        m_anyJoin = true;
    // The pieces the text went into may have grown too long.
    splitBlocks(start, cursor.position());
    cursor.endEditBlock();
}

LongLines::Merge LongLines::mergeOf(const QTextCursor& cursor, bool backspace, bool deleteKey)
{
    // When a deletion joins two paragraphs, the joined one ends as the second
    // did: a join stays a join, and a line end stays where it was.
    const QTextDocument* document = cursor.document();
    QTextBlock first = document->findBlock(cursor.selectionStart());
    QTextBlock second = document->findBlock(cursor.selectionEnd());
    if (!cursor.hasSelection()) {
        if (backspace && cursor.atBlockStart())
            first = first.previous();
        if (deleteKey && cursor.atBlockEnd())
            second = second.next();
    }
    Merge merge;
    merge.needed = first.isValid() && second.isValid() && first != second &&
                   (lineEnd(first) == LineEnd::Join || lineEnd(second) == LineEnd::Join);
    if (merge.needed) {
        merge.at = first.position();
        merge.second = lineEnd(second);
    }
    return merge;
}

void LongLines::Merge::apply(QTextDocument* document) const
{
    if (needed)
        setLineEnd(document->findBlock(at), second);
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
    const bool backspace =
        event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool deleteKey = event->matches(QKeySequence::Delete);
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & Qt::ShiftModifier);
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool cut = event->matches(QKeySequence::Cut);
    if (!backspace && !deleteKey && !enter && !typed && !cut)
        return false;

    QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection() && (backspace || deleteKey)) {
        // Next to a join the character deleted is the one beyond it.
        while (backspace && cursor.atBlockStart() && endsInJoin(cursor.block().previous()))
            cursor.setPosition(cursor.block().previous().position() +
                               cursor.block().previous().length() - 1);
        while (deleteKey && cursor.atBlockEnd() && endsInJoin(cursor.block()))
            cursor.setPosition(cursor.block().next().position());
        m_editor->setTextCursor(cursor);
    }
    const Merge merge = mergeOf(cursor, backspace, deleteKey);
    const bool tooLong = typed && cursor.block().length() + event->text().size() > Longest + 1;
    if (!merge.needed && !enter && !tooLong) {
        // Left out of an edit block, so that Qt merges it with the keys
        // around it into one undo step, as it does everywhere else.
        pass();
        return true;
    }
    const int start = cursor.selectionStart();
    const int revision = document->revision();
    // The key, what it takes right, and a split of the piece it made too long
    // are one undo step.
    QTextCursor step(document);
    step.beginEditBlock();
    pass();
    if (document->revision() != revision) {
        cursor = m_editor->textCursor();
        merge.apply(document);
        if (enter && cursor.atBlockStart() && cursor.block().previous().isValid()) {
            // The break typed ends the line: the part before it takes the line
            // end of the whole line, the part after goes on as the line did.
            if (merge.needed)
                setLineEnd(cursor.block(), merge.second);
            if (lineEnd(cursor.block().previous()) == LineEnd::Join)
                setLineEnd(cursor.block().previous(), lineEndOfLine(cursor.block()));
        }
        if (tooLong)
            splitBlocks(start, cursor.position());
    }
    step.endEditBlock();
    return true;
}

void LongLines::splitLongBlocks()
{
    m_splitQueued = false;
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
                setLineEnd(cursor.block().previous(), LineEnd::Join);
            }
            m_anyJoin = true;
            for (std::size_t piece = 0; piece < at.size(); ++piece)
                block = block.next();
        }
        if (wasLast)
            break;
    }
}
