#pragma once

#include "FileResult.h"

#include <QByteArray>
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

// readUnscrambled followed by dropStoredLineEnd; a file shorter than 2 bytes fails.
ReadResult readSecuredDocument(const QString& path);

// Scrambles `text` in place (it is the caller's to give away) and writes it with
// its CR LF, through FileReplace::writeWhole: on any failure the previous file
// is left whole, or, when it had to be written in place, kept in a copy.
WriteResult writeSecuredDocument(const QString& path, QByteArray text);

ReadResult readPlainDocument(const QString& path);

} // namespace DocumentFiles
