// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/DirectoryList.h"

#include "FocusFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace {

// The full path is kept beside the item's text, which is just the folder's own name.
constexpr int PathRole = Qt::UserRole;
constexpr int IndentPixels = 10;

// On a directory, the read permission allows listing the names and the execute permission allows
// reaching the entries, so both are needed.
bool canList(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

// Prepending while climbing puts the root first: "/home/ana" gives "/", "/home", "/home/ana". The
// test comes after the first step, so "/" alone still gives one entry.
QStringList ancestorsOf(const QString& absolute)
{
    QStringList ancestors;
    QDir dir(absolute);
    do
        ancestors.prepend(dir.absolutePath());
    while (!dir.isRoot() && dir.cdUp());
    return ancestors;
}

} // namespace

DirectoryList::DirectoryList(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // Stops the user from folding levels; expandAll() in setPath() still works.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(IndentPixels);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The style draws no frame on an item of a list that has the focus.
    FocusFrame::showOnCurrentItem(this);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DirectoryList::openItem);
}

QString DirectoryList::pathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

// Walks each parent before its children and includes hidden rows, which showRows() relies on to
// bring them back. The cast is there because the iterator takes a non-const widget; nothing is
// changed through it.
QList<QTreeWidgetItem*> DirectoryList::items() const
{
    QList<QTreeWidgetItem*> all;
    for (QTreeWidgetItemIterator it(const_cast<DirectoryList*>(this)); *it; ++it)
        all.append(*it);
    return all;
}

bool DirectoryList::setPath(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (!canList(absolute))
        return false;

    // Deletes every item, so item pointers taken before a successful setPath() are no longer
    // valid. The check above comes first so that a failure leaves the old rows in place.
    clear();
    QTreeWidgetItem* current = nullptr;
    for (const QString& ancestor : ancestorsOf(absolute)) {
        // The root has an empty file name, so its path is shown instead.
        const QString name = QFileInfo(ancestor).fileName();
        current = addItem(current, name.isEmpty() ? ancestor : name, ancestor, true);
    }
    // Hidden directories are left out, since QDir::Hidden is not asked for.
    const QFileInfoList children = QDir(absolute).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children)
        addItem(current, child.fileName(), child.absoluteFilePath(), false);

    expandAll();
    showRows(!isHidden());
    highlight(current);
    // The parent above the current directory and its first subdirectories below.
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
    // Stored before the signal, so a slot that calls currentPath() gets the new directory.
    m_path = absolute;
    emit pathChanged(m_path);
    return true;
}

QString DirectoryList::chosenPath() const
{
    // From the selection itself: selectedItems() leaves out the rows hidden
    // with the list.
    const QModelIndexList highlighted = selectionModel()->selectedIndexes();
    return highlighted.isEmpty() ? m_path : pathOf(itemFromIndex(highlighted.constFirst()));
}

void DirectoryList::relist()
{
    if (m_path.isEmpty())
        return;
    // Read before setPath(), which replaces the rows and moves the highlight to the listed
    // directory. That directory stays chosen if the old choice is gone.
    const QString chosen = chosenPath();
    QString path = m_path;
    // Climbs one level per failure: "/a/b/c", then "/a/b", then "/a". The root is its own parent,
    // which ends the loop with the old rows kept.
    while (!setPath(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return;
        path = parent;
    }
    for (QTreeWidgetItem* item : items())
        if (pathOf(item) == chosen)
            highlight(item);
}

QTreeWidgetItem* DirectoryList::addItem(QTreeWidgetItem* parent, const QString& text,
                                        const QString& path, bool open)
{
    auto* entry = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    entry->setText(0, text);
    entry->setIcon(0,
                   style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    entry->setData(0, PathRole, path);
    entry->setToolTip(0, path);
    return entry;
}

// Once setPath() succeeds the item has been deleted, so it must not be touched; the code after the
// check runs only on failure, when it still exists.
void DirectoryList::openItem(QTreeWidgetItem* item)
{
    if (!item || setPath(pathOf(item)))
        return;
    // The list did not move, and neither does the choice: a save must not aim
    // at the folder that could not be opened.
    for (QTreeWidgetItem* listed : items())
        if (pathOf(listed) == m_path)
            highlight(listed);
    emit unreadable(pathOf(item));
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    // Restores the current row first, because both currentItem() below and the arrow keys in the
    // base class start from it.
    resumeFromHighlight();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openItem(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DirectoryList::highlight(QTreeWidgetItem* item)
{
    if (hasFocus()) {
        setCurrentItem(item);
        return;
    }
    // Without the focus the folder is only selected: a row made current, even
    // for a moment, is announced to a screen reader as the focus moving there.
    selectionModel()->select(indexFromItem(item), QItemSelectionModel::ClearAndSelect);
}

void DirectoryList::resumeFromHighlight()
{
    const QModelIndexList highlighted = selectionModel()->selectedIndexes();
    if (!currentIndex().isValid() && !highlighted.isEmpty())
        selectionModel()->setCurrentIndex(highlighted.constFirst(), QItemSelectionModel::NoUpdate);
}

void DirectoryList::focusInEvent(QFocusEvent* event)
{
    // Done before the base class runs, so that it finds the highlighted folder as the current row.
    resumeFromHighlight();
    QTreeWidget::focusInEvent(event);
}

void DirectoryList::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    // A menu or a dialog over the window takes the focus only for a while.
    if (!hasFocus())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// show() and hide() also come through here. isHidden() reflects the list's own state, so a hidden
// parent window does not hide the rows.
void DirectoryList::setVisible(bool visible)
{
    QTreeWidget::setVisible(visible);
    showRows(!isHidden());
}

void DirectoryList::showRows(bool shown)
{
    for (QTreeWidgetItem* item : items())
        item->setHidden(!shown);
}
