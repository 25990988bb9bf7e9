// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

#include <vector>

class QPlainTextEdit;

// What assistive technologies read of the editor: its text as the document
// has it, the joins of its long lines (LongLines) left out, so that offsets,
// the caret, selections and the text between two offsets are those of the
// characters alone. Installed for every DocumentEditor by install().
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit EditorAccessible(QPlainTextEdit* editor);
    static void install();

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
    QPlainTextEdit* editor() const;
    // Offsets of the characters alone against positions in the document.
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    void refreshJoins() const;

    mutable int m_revision = -1;
    // The document position of each join, and the offset it is at.
    mutable std::vector<int> m_joinPositions;
    mutable std::vector<int> m_joinOffsets;
};
