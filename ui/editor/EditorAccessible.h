// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class DocumentEditor;

// What assistive technologies read of the editor: its text as the document
// has it, the joins of its long lines left out (EditorLines), so that offsets,
// the caret, selections and the text between two offsets are those of the
// characters alone; the changes of the text are told in the same offsets
// (announce). install() puts it, and the stand-in for the area the text is
// drawn in, in place for every DocumentEditor.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(DocumentEditor* editor);
    static void install();

    // Tells assistive technologies that at `offset` the text `removed` gave
    // way to `inserted`; nothing when both are empty.
    static void announce(DocumentEditor* editor, int offset, const QString& removed,
                         const QString& inserted);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    DocumentEditor* editor() const;
    int offsetOf(int position) const;
    int positionOf(int offset) const;
};
