// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/DriveDirectoryLink.h"

#include "panel/DirectoryList.h"
#include "panel/DriveList.h"
#include "UiTexts.h"
#include "UserDialogs.h"

DriveDirectoryLink::DriveDirectoryLink(DriveList& drives, DirectoryList& directories,
                                       UserDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , m_drives(drives)
    , m_directories(directories)
    , m_dialogs(dialogs)
{
    // activated is emitted for the user's choices and not for setCurrentIndex(), so the calls
    // below that set the index do not lead back into driveChosen().
    connect(&m_drives, &QComboBox::activated, this, &DriveDirectoryLink::driveChosen);
    connect(&m_directories, &DirectoryList::pathChanged, this, &DriveDirectoryLink::directoryShown);
    connect(&m_directories, &DirectoryList::unreadable, this,
            &DriveDirectoryLink::directoryUnreadable);
}

// A successful setPath() emits pathChanged, and directoryShown() then selects the drive. A failed
// one emits nothing, and a path on no known drive leaves the lists as they are.
void DriveDirectoryLink::start(const QString& path)
{
    if (m_directories.setPath(path))
        return;
    const int drive = m_drives.driveIndexOf(path);
    if (drive >= 0)
        m_directories.setPath(m_drives.rootPath(drive));
}

void DriveDirectoryLink::driveChosen(int index)
{
    // activated also comes when the drive already shown is picked again; the directory list then
    // stays as it is.
    if (index == m_shownDrive)
        return;
    const QString root = m_drives.rootPath(index);
    // A directory remembered on that drive may have gone since; its root is next best.
    if (m_directories.setPath(m_drives.directoryToShow(index)) || m_directories.setPath(root))
        return;
    // The box already shows the refused drive, so the earlier one is put back before the message
    // appears.
    m_drives.setCurrentIndex(m_shownDrive);
    m_dialogs.messageBox(UiTexts::UnreadableDrive.arg(root), UserDialogs::Buttons::Ok,
                         UserDialogs::Icon::Warning);
}

// The one place that changes m_shownDrive, so it follows directories that were really listed,
// however they were reached.
void DriveDirectoryLink::directoryShown(const QString& path)
{
    m_drives.rememberDirectory(path);
    m_shownDrive = m_drives.driveIndexOf(path);
    m_drives.setCurrentIndex(m_shownDrive);
}

void DriveDirectoryLink::directoryUnreadable(const QString& path)
{
    m_dialogs.messageBox(UiTexts::UnreadableDirectory.arg(path), UserDialogs::Buttons::Ok,
                         UserDialogs::Icon::Warning);
}
