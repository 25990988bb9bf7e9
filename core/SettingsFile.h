// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <functional>
#include <QSettings>
#include <QString>

// Changes a private settings file by replacing it whole: under a lock file the
// file is copied under a new name, the change is made to the copy, the copy is
// read back and then renamed over the file. A reader sees the old file or the
// new one, never a mix, and a write that failed leaves the file as it was.
namespace SettingsFile {

using Change = std::function<void(QSettings&)>;

// The largest settings file read or written. The settings reader takes a file
// whole into memory; a private file of a few entries per document stays far
// below this.
inline constexpr qint64 MaxFileSize = qint64(64) << 20;

// What a settings file path names, followed through symbolic links. Only an
// absent file, or a regular one within MaxFileSize, is ever read or written;
// a folder, pipe, device or socket is never opened as one.
// `what` is set to what a NotRegular path is.
enum class Node { Absent, Regular, NotRegular, TooLarge };
Node nodeOf(const QString& filePath, FileError::Node& what);

// ok once `filePath` holds the change. Kind::Unparseable when the file does
// not parse: it is then never written over, since a rewrite would drop what
// could not be read. Otherwise the error says why it could not be locked, read,
// written or replaced, with the system's reason where the system gave one, or
// what it is when it is no longer a regular file within MaxFileSize. The file is
// left with owner-only access, and so is its folder when it was made here or
// is a folder of its own, not a symbolic link; a file reached through a
// symbolic link is replaced at the link's target, and the target's folder
// keeps its mode. Copies left by a writer killed before its rename are removed.
WriteResult replace(const QString& filePath, const Change& change);

// Takes group and other access away from the file at `filePath` when it is a
// regular file there, not a symbolic link. Nothing is reported.
void keepPrivate(const QString& filePath);

} // namespace SettingsFile
