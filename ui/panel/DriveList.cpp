// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/DriveList.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QStorageInfo>

namespace {

// Kernel and container file systems: they hold no user documents, and listing
// them would bury the real drives under a dozen system mounts.
const QByteArrayList pseudoFileSystems = {
    "proc",       "sysfs",           "devtmpfs",    "devpts",  "cgroup",      "cgroup2",
    "securityfs", "pstore",          "bpf",         "debugfs", "tracefs",     "configfs",
    "fusectl",    "mqueue",          "hugetlbfs",   "autofs",  "binfmt_misc", "efivarfs",
    "nsfs",       "rpc_pipefs",      "ramfs",       "overlay", "squashfs",    "nfsd",
    "selinuxfs",  "fuse.gvfsd-fuse", "fuse.portal",
};

// System trees whose mounts (tmpfs under /run and /dev above all) are not for
// documents; removable media that the desktop mounts under /run/media stay.
const QStringList systemTrees = {
    QStringLiteral("/proc"), QStringLiteral("/sys"),  QStringLiteral("/dev"),
    QStringLiteral("/run"),  QStringLiteral("/boot"), QStringLiteral("/snap"),
};

// The slash added to the root keeps "/media/usb2" from counting as under "/media/usb". "/" is
// handled apart, since adding a slash to it would give "//".
bool isUnder(const QString& path, const QString& root)
{
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString displayText(const DriveList::Drive& drive)
{
    return drive.name.isEmpty()
               ? drive.rootPath
               : drive.rootPath + QStringLiteral(" [") + drive.name + QLatin1Char(']');
}

} // namespace

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    // The combo box keeps its pop-up's current row on its own current item.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::leaveNoCurrentRow);
    // Filled after the connection is made, so that the index change from the first row added also
    // reaches leaveNoCurrentRow.
    setDrives(mountedDrives());
}

void DriveList::setVisible(bool visible)
{
    QComboBox::setVisible(visible);
    // isHidden() is the widget's own state; isVisible() would also depend on its parents being
    // shown.
    showRows(!isHidden());
}

void DriveList::hidePopup()
{
    QComboBox::hidePopup();
    // Must follow the base call: nothing is cleared while the view is still visible.
    leaveNoCurrentRow();
}

void DriveList::showRows(bool shown)
{
    if (auto* rows = qobject_cast<QListView*>(view()))
        for (int row = 0; row < count(); ++row)
            rows->setRowHidden(row, !shown);
}

void DriveList::leaveNoCurrentRow()
{
    // Only the view's current row is cleared; NoUpdate leaves its selection alone, and the combo
    // box keeps its own current index.
    if (!view()->isVisible())
        view()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// The order of the tests matters. "/" is accepted first, even as an "overlay", which the type list
// refuses; "/run/media" is accepted before "/run" is refused. So a tmpfs at "/run/user" is
// refused, a vfat at "/run/media/key" accepted.
bool DriveList::isUserVolume(const QString& rootPath, const QByteArray& fileSystemType)
{
    if (rootPath == QLatin1String("/"))
        return true;
    if (pseudoFileSystems.contains(fileSystemType))
        return false;
    if (isUnder(rootPath, QStringLiteral("/run/media")))
        return true;
    for (const QString& tree : systemTrees)
        if (isUnder(rootPath, tree))
            return false;
    return true;
}

QList<DriveList::Drive> DriveList::mountedDrives()
{
    // "/" is put in first without any test, so the loop skips it.
    QList<Drive> drives{{QStringLiteral("/"), QStorageInfo::root().name()}};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Containers bind single files (/etc/hosts and the like) as mounts.
        if (root == QLatin1String("/") || !volume.isValid() || !volume.isReady() ||
            !QFileInfo(root).isDir() || !isUserVolume(root, volume.fileSystemType()))
            continue;
        // A root path mounted more than once is listed once, with the first name met.
        if (std::none_of(drives.cbegin(), drives.cend(),
                         [&](const Drive& d) { return d.rootPath == root; }))
            drives.append({root, volume.name()});
    }
    return drives;
}

void DriveList::setDrives(const QList<Drive>& drives)
{
    clear();
    m_lastDirectory.clear();
    for (const Drive& drive : drives)
        addItem(displayText(drive), drive.rootPath);
    // Rows just added start out shown, so a hidden list has to hide them again.
    showRows(!isHidden());
}

QString DriveList::rootPath(int index) const
{
    // An index out of range gives an empty string.
    return itemData(index).toString();
}

int DriveList::driveIndexOf(const QString& path) const
{
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = rootPath(i);
        // With roots "/" and "/home", the path "/home/a" first matches "/" (length 1), then
        // "/home" (length 5) replaces it. When no root contains the path, the result is -1.
        if (isUnder(path, root) && (best < 0 || root.size() > rootPath(best).size()))
            best = i;
    }
    return best;
}

void DriveList::rememberDirectory(const QString& path)
{
    const int index = driveIndexOf(path);
    // Keyed by root path, not by index, and overwritten by each later directory on the same drive.
    if (index >= 0)
        m_lastDirectory.insert(rootPath(index), path);
}

QString DriveList::directoryToShow(int index) const
{
    return m_lastDirectory.value(rootPath(index), rootPath(index));
}
