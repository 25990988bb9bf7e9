// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The two on-disk forms of a document. A secured document is the scrambled text
// followed by a plain CR LF, and nothing else; a plain document is any regular
// file, taken byte for byte. Both are read through RegularFile::readWhole.
namespace DocumentFiles {

// Reads the whole file and unscrambles it, keeping the stored line end (now
// scrambled noise) at the end: callers that must act between reading and
// showing, such as asking for a password, drop it later with dropStoredLineEnd.
ReadResult readUnscrambled(const QString& path);

// Removes the last two bytes in place; false when there are fewer than two.
bool dropStoredLineEnd(QByteArray& unscrambled);

// The last two bytes of what readUnscrambled gave, scrambled back: the file's
// stored line end as it is on disk, whatever it is; empty when there are fewer
// than two bytes.
QByteArray storedLineEnd(const QByteArray& unscrambled);

// The line end a secured document is written with.
inline constexpr QByteArrayView CrLf = "\r\n";

// readUnscrambled followed by dropStoredLineEnd; a file shorter than 2 bytes fails.
ReadResult readSecuredDocument(const QString& path);

// Scrambles `text` in place (it is the caller's to give away) and writes it
// followed by `lineEnd`, as it is, through FileReplace::writeWhole: on any
// failure the previous file is left whole, or, when it had to be written in
// place, kept in a copy. A file loaded and written back with its own
// storedLineEnd is the same file, whatever its last two bytes are.
WriteResult writeSecuredDocument(const QString& path, QByteArray text,
                                 QByteArrayView lineEnd = CrLf);

ReadResult readPlainDocument(const QString& path);

} // namespace DocumentFiles
