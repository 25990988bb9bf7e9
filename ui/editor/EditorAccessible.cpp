// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorAccessible.h"

#include "editor/DocumentEditor.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The area the text is drawn in passes the focus on to the editor, and Qt
// would announce it as focused too, a second object beside the editor.
class ViewportAccessible : public QAccessibleWidget {
public:
    explicit ViewportAccessible(QWidget* viewport)
        : QAccessibleWidget(viewport, QAccessible::Client)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

// Answers null for an object that is neither a DocumentEditor nor its viewport, and Qt then goes
// on to its other factories.
QAccessibleInterface* editorFactory(const QString&, QObject* object)
{
    if (auto* editor = qobject_cast<DocumentEditor*>(object))
        return new EditorAccessible(editor);
    auto* widget = qobject_cast<QWidget*>(object);
    auto* parent = widget ? qobject_cast<DocumentEditor*>(widget->parentWidget()) : nullptr;
    // The comparison keeps out other children of the editor, which have the same parent as the
    // viewport.
    if (parent && parent->viewport() == widget)
        return new ViewportAccessible(widget);
    return nullptr;
}

} // namespace

EditorAccessible::EditorAccessible(DocumentEditor* editor)
    : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

void EditorAccessible::install()
{
    // The initializer of a local static runs once, so the factory is registered a single time
    // however often install() is called.
    static const bool installed = [] {
        QAccessible::installFactory(editorFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void EditorAccessible::announce(DocumentEditor* editor, int offset, const QString& removed,
                                const QString& inserted)
{
    if (!QAccessible::isActive() || (removed.isEmpty() && inserted.isEmpty()))
        return;
    // One change gives one event: "ab" replaced by "c" at 5 goes out as an update at 5, not as a
    // removal and an insertion with a passing state between them.
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(editor, offset, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(editor, offset, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(editor, offset, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

DocumentEditor* EditorAccessible::editor() const
{
    return static_cast<DocumentEditor*>(widget());
}

void* EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The class has several bases at different addresses, and Qt turns the void* straight back
    // into the interface it asked for, so `this` must be cast to that base first.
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

int EditorAccessible::offsetOf(int position) const
{
    // QTextCursor counts positions, joins included, while the interface counts offsets: values
    // going out pass through here, values coming in through positionOf().
    return editor()->lines().offsetOf(position);
}

int EditorAccessible::positionOf(int offset) const
{
    return editor()->lines().positionOf(offset);
}

void EditorAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = editor()->textCursor();
    // The outputs are already 0, the answer for an index other than 0 and for a bare caret.
    // selectionStart() is the lesser end, so a selection made backwards still comes out in
    // ascending order.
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
    // The editor has one selection, so adding one replaces it.
    setSelection(0, startOffset, endOffset);
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    cursor.clearSelection();
    editor()->setTextCursor(cursor);
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = editor()->textCursor();
    // The anchor goes to startOffset and the caret to endOffset, so with 8 and 3 the caret ends up
    // in front, at 3. KeepAnchor on the second move is what makes the selection.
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
    return editor()->lines().textBetween(startOffset, endOffset);
}

int EditorAccessible::characterCount() const
{
    return editor()->lines().characterCount();
}

QRect EditorAccessible::characterRect(int offset) const
{
    // A separate cursor, so that measuring moves neither the caret nor the selection.
    QTextCursor cursor(editor()->document());
    cursor.setPosition(positionOf(offset));
    const QRect at = editor()->cursorRect(cursor);
    // Empty at the end of the text, where there is no character to measure; the width of 1 then
    // keeps the rectangle from being empty.
    const QString character = text(offset, offset + 1);
    const int width =
        character.isEmpty() ? 1 : editor()->fontMetrics().horizontalAdvance(character);
    return QRect(editor()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height()));
}

int EditorAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    // cursorForPosition() gives the nearest position even for a point far off, so a point outside
    // the viewport has to be turned away first.
    if (!editor()->viewport()->rect().contains(local))
        return -1;
    return offsetOf(editor()->cursorForPosition(local).position());
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    QTextCursor cursor = editor()->textCursor();
    // ensureCursorVisible() follows the editor's own caret, so the caret moves to startIndex, and
    // a selection is dropped.
    cursor.setPosition(positionOf(startIndex));
    editor()->setTextCursor(cursor);
    editor()->ensureCursorVisible();
}

QString EditorAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // The whole text is given as one run without attributes, so a reader going from run to run is
    // through in one step.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    // An empty replacement deletes, as an empty range in insertText() inserts, so the read-only
    // check in replaceText() covers these edits too.
    replaceText(startOffset, endOffset, QString());
}

void EditorAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // A QTextCursor can change the document of a read-only editor, so the refusal is made here.
    if (editor()->isReadOnly())
        return;
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(positionOf(startOffset));
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    // As a paste: line breaks and long lines go in as the editor takes them.
    editor()->typeOver(cursor, text);
}
