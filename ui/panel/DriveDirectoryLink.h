// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class DirectoryList;
class DriveList;
class UserDialogs;

// Keeps the drive list and the directory list of the save panel in step: a drive
// chosen by the user moves the directory list there, a directory opened on
// another drive selects that drive, and what cannot be read is reported in French.
class DriveDirectoryLink : public QObject {
    Q_OBJECT
public:
    DriveDirectoryLink(DriveList& drives, DirectoryList& directories, UserDialogs& dialogs,
                       QObject* parent = nullptr);

    // Shows `path`, or the root of its drive when it cannot be listed; reports nothing.
    void start(const QString& path);

private:
    void driveChosen(int index);
    void directoryShown(const QString& path);
    void directoryUnreadable(const QString& path);

    DriveList& m_drives;
    DirectoryList& m_directories;
    UserDialogs& m_dialogs;
    int m_shownDrive = -1;
};
