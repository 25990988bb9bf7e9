// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/stat.h>

// Whole-file reads of regular files only. A path naming a pipe, a device, a
// socket or a folder is refused before anything is read from it, and opening
// it never blocks (a pipe with no writer, a terminal); a symbolic link is
// followed to its target. A file is read only up to a size limit, and running
// out of memory for it is a failure like any other, never an abort.
namespace RegularFile {

// The largest file read as a document: the editor holds a document as one
// UTF-16 character per byte, so a document of 1 GiB is already 2 GiB in the
// editor, and its text positions stop at 2^31 characters.
inline constexpr qint64 MaxDocumentSize = qint64(1) << 30;

// Called after each chunk read: `bytes` holds `filled` bytes so far. False
// gives the read up there: it fails as GivenUp, and `bytes` keeps what it
// holds for the caller to wipe (it may be a secret).
using Progress = std::function<bool(QByteArray& bytes, qint64 filled)>;

// Reads all of `path`. A file that grows while it is read is read to its end,
// within `maxSize`.
ReadResult readWhole(const QString& path, qint64 maxSize = MaxDocumentSize,
                     const Progress& progress = {});

// Reads the regular file open as `fd`, measured at `size` bytes, from where it
// stands, as readWhole() does; `path` is for the error.
ReadResult readOpened(const QString& path, int fd, qint64 size, qint64 maxSize,
                      const Progress& progress = {});

// What a non-regular node is, for the message that refuses it.
FileError::Node nodeOf(mode_t mode);

// Fills `error` for a path that is not a regular file.
void refuseNode(FileError& error, mode_t mode);

} // namespace RegularFile
