// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeWidget>

// A directory list in the classic style: the chain of ancestors of the current
// path from the root down, each indented below its parent, then the current
// path's subdirectories. Double-click or Enter opens the one under the cursor;
// a single click or the arrow keys only highlight one, and the highlighted
// folder is the one chosen.
class DirectoryList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent = nullptr);

    // The directory listed, whose subdirectories are shown.
    QString currentPath() const { return m_path; }
    // The directory the user has highlighted, or the one listed when none is.
    QString chosenPath() const;

    // Shows `path` and returns true, or leaves the list as it was and returns
    // false when the directory cannot be listed (missing, or no read or search
    // permission), so that it never passes for an empty one.
    bool setPath(const QString& path);

    // Lists the current path again, as it now is on disk, keeping the
    // highlighted folder if it is still there. A directory that has gone or can
    // no longer be listed gives way to its nearest parent that can.
    void relist();

    // The directory an item names.
    static QString pathOf(const QTreeWidgetItem* item);

    // Every item, from the root down, as the list shows them.
    QList<QTreeWidgetItem*> items() const;

    // While the list is hidden its rows are too, so that assistive
    // technologies do not read them as showing.
    void setVisible(bool visible) override;

signals:
    void pathChanged(const QString& path);
    // The user opened a directory that cannot be listed; the list did not move.
    void unreadable(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The list has a current row, which assistive technologies take for the
    // focused object, only while it has the focus; the highlighted folder
    // stays selected all along, and the keys start from it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Every level is always open, so an expand or collapse arrow would promise
    // something the list does not do.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void openItem(QTreeWidgetItem* item);
    QTreeWidgetItem* addItem(QTreeWidgetItem* parent, const QString& text, const QString& path,
                             bool open);
    // Highlights `item`, as the current row only while the list has the focus.
    void highlight(QTreeWidgetItem* item);
    // Makes the highlighted folder the current row again, for the keys.
    void resumeFromHighlight();
    void showRows(bool shown);

    QString m_path;
};
