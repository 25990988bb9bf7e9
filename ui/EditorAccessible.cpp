// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorAccessible.h"

#include "DocumentEditor.h"
#include "LongLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Answers accessibility queries about the editor in offsets that count characters alone, while the
// text document counts a position for each join between the pieces of a long line too. Offsets
// coming in pass through positionOf and positions going out through offsetOf; both first let
// refreshJoins bring two parallel sorted lists up to date with the document. Reading and caret
// moves work on text cursors, and the three editing calls meet in replaceText, which hands the
// text to LongLines. The factory below makes one such interface for a DocumentEditor.
QAccessibleInterface* editorFactory(const QString&, QObject* object)
{
    if (auto* editor = qobject_cast<DocumentEditor*>(object))
        return new EditorAccessible(editor);
    // Null leaves an object of another class to the other factories.
    return nullptr;
}

} // namespace

EditorAccessible::EditorAccessible(QPlainTextEdit* editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

void EditorAccessible::install()
{
    // The initialiser of a function static runs on the first call only, so repeated calls register
    // the factory once.
    static const bool installed = [] {
        QAccessible::installFactory(editorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QPlainTextEdit* EditorAccessible::editor() const
{
    return static_cast<QPlainTextEdit*>(widget());
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as void*, so each cast must first reach the right base: with several
    // bases, their subobjects lie at different addresses.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    state.focusable = true;
    // Asked anew at each query, so a change of the read-only setting shows at once; replaceText
    // goes by the same setting.
    if (editor()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

QString EditorAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(type);
}

void EditorAccessible::refreshJoins() const
{
    const QTextDocument* document = editor()->document();
    // The revision changes with the document's contents, so a run of queries between two edits
    // walks the paragraphs once. The initial -1 makes the first call build the lists.
    if (m_revision == document->revision())
        return;
    m_revision = document->revision();
    m_joinPositions.clear();
    m_joinOffsets.clear();
    // A document that never had a join (nor another line end) has no join to
    // look for: offsets are positions, and a key typed need not cross every
    // paragraph.
    const auto* longLines = editor()->findChild<const LongLines*>();
    if (longLines && !longLines->readByParagraph())
        return;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (LineEndEditing::endsInJoin(block)) {
            // A block's length counts its separator, so this is the position of the separator
            // itself. The offset is that position less the joins before it: "abc", "def" and "g"
            // joined give positions 3 and 7, offsets 3 and 6.
            const int position = block.position() + block.length() - 1;
            m_joinOffsets.push_back(position - int(m_joinPositions.size()));
            m_joinPositions.push_back(position);
        }
    }
}

int EditorAccessible::offsetOf(int position) const
{
    refreshJoins();
    // Counts the joins strictly before the position. With joins at 3 and 7, position 8 gives
    // offset 6, while 3 and 4, on either side of the first join, both give 3.
    const auto before = std::lower_bound(m_joinPositions.begin(), m_joinPositions.end(), position);
    return position - int(before - m_joinPositions.begin());
}

int EditorAccessible::positionOf(int offset) const
{
    refreshJoins();
    // The inverse of offsetOf, except that an offset at a join gives the position before it: with
    // join offsets 3 and 6, offset 3 stays 3 and offset 4 becomes 5.
    const auto before = std::lower_bound(m_joinOffsets.begin(), m_joinOffsets.end(), offset);
    return offset + int(before - m_joinOffsets.begin());
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = editor()->textCursor();
    // A text cursor holds one selection at most, so index 0 is the only valid one; otherwise both
    // offsets stay 0.
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = offsetOf(cursor.selectionStart());
    *endOffset = offsetOf(cursor.selectionEnd());
}

int EditorAccessible::selectionCount() const
{
    return editor()->textCursor().hasSelection() ? 1 : 0;
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    // Replaces the present selection, as there is no room for a second.
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    // The caret stays where it is; only the anchor moves to it.
    cursor.clearSelection();
    editor()->setTextCursor(cursor);
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    // The anchor goes to the start and the caret to the end, so a start beyond the end selects
    // backwards.
    cursor.setPosition(positionOf(startOffset));
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    editor()->setTextCursor(cursor);
}

int EditorAccessible::cursorPosition() const
{
    return offsetOf(editor()->textCursor().position());
}

void EditorAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(positionOf(position));
    editor()->setTextCursor(cursor);
}

QString EditorAccessible::text(int startOffset, int endOffset) const
{
    // The document counts a final paragraph separator that is no text, so the last valid position
    // is one less. Clamping keeps offsets outside the text from being refused by setPosition.
    const int end = editor()->document()->characterCount() - 1;
    QTextCursor cursor(editor()->document());
    cursor.setPosition(std::clamp(positionOf(startOffset), 0, end));
    cursor.setPosition(std::clamp(positionOf(endOffset), 0, end), QTextCursor::KeepAnchor);
    return LongLines::copiedText(cursor);
}

int EditorAccessible::characterCount() const
{
    return offsetOf(editor()->document()->characterCount() - 1);
}

QRect EditorAccessible::characterRect(int offset) const
{
    QTextCursor cursor(editor()->document());
    cursor.setPosition(positionOf(offset));
    // This is the caret's rectangle, in viewport coordinates: it gives place and height, but the
    // width has to come from the character. At the end of the text there is none, and the width is
    // 1.
    const QRect at = editor()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    const int width =
        character.isEmpty() ? 1 : editor()->fontMetrics().horizontalAdvance(character);
    return QRect(editor()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height()));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    // cursorForPosition gives the nearest position even for a point outside, so that case is told
    // apart first.
    if (!editor()->viewport()->rect().contains(local))
        return -1;
    return offsetOf(editor()->cursorForPosition(local).position());
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    // ensureCursorVisible scrolls to the caret, so the caret itself moves to the start of the
    // range and a selection is dropped.
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(positionOf(startIndex));
    editor()->setTextCursor(cursor);
    editor()->ensureCursorVisible();
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text is reported as one run without attributes.
    return QString();
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // deleteText and insertText come through here, so this one test covers them too.
    if (editor()->isReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    // Equal offsets select nothing, which makes a plain insertion; an empty text makes a plain
    // removal.
    cursor.setPosition(positionOf(startOffset));
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    // As a paste: line breaks and long lines go in as the editor takes them.
    editor()->findChild<LongLines*>()->insertTyped(cursor, text);
    editor()->setTextCursor(cursor);
}
