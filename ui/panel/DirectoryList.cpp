#include "DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace {

constexpr int PathRole = Qt::UserRole;
constexpr int IndentPixels = 10;

bool canList(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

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
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(IndentPixels);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &DirectoryList::openItem);
}

QString DirectoryList::pathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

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

    clear();
    QTreeWidgetItem* current = nullptr;
    for (const QString& ancestor : ancestorsOf(absolute)) {
        const QString name = QFileInfo(ancestor).fileName();
        current = addItem(current, name.isEmpty() ? ancestor : name, ancestor, true);
    }
    const QFileInfoList children = QDir(absolute).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children)
        addItem(current, child.fileName(), child.absoluteFilePath(), false);

    expandAll();
    setCurrentItem(current);
    // The parent above the current directory and its first subdirectories below.
    scrollToItem(current, QAbstractItemView::PositionAtCenter);
    m_path = absolute;
    emit pathChanged(m_path);
    return true;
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

void DirectoryList::openItem(QTreeWidgetItem* item)
{
    if (item && !setPath(pathOf(item)))
        emit unreadable(pathOf(item));
}

void DirectoryList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openItem(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
