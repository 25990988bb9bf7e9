// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileModes.h"

#include <QFile>

#include <sys/stat.h>

// Both functions give the C library the path in Qt's file name encoding, the one QFile itself
// uses.
bool setMode(const QString& path, unsigned mode)
{
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

unsigned modeOf(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return ~0u;
    // Drops the file type bits: a folder's 040755 gives 0755.
    return info.st_mode & 07777u;
}
