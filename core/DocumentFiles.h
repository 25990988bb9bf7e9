// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReplace.h"
#include "FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The two on-disk forms of a document. A secured document is the scrambled text
// followed by a plain CR LF, and nothing else; a plain document is any regular
// file, taken byte for byte. Both are read through RegularFile::readWhole.
namespace DocumentFiles {

// The line end a secured document is written with.
inline constexpr QByteArrayView CrLf = "\r\n";

// A secured document as Load takes it: its text, and apart from it the line end
// it was stored with, so that a Save to the same file can write that back.
struct SecuredDocument {
    // Unscrambled, without the stored line end; a file of fewer than 2 bytes
    // fails as TooShort and gives no text.
    ReadResult text;
    // The file's last two bytes as they are on disk, whatever they are; empty
    // when the file could not be read or has fewer than two bytes.
    QByteArray lineEnd;
};

// Reads the whole file, unscrambles it and takes the stored line end off.
SecuredDocument readSecuredDocumentWithLineEnd(const QString& path);

// The text of readSecuredDocumentWithLineEnd alone.
ReadResult readSecuredDocument(const QString& path);

// Scrambles `text` in place (it is the caller's to give away) and writes it
// followed by `lineEnd`, as it is, through FileReplace::writeWhole: on any
// failure the previous file is left whole, or, when it had to be written in
// place, kept in a copy. A file loaded and written back with its own
// stored line end is the same file, whatever its last two bytes are.
// `before` is FileReplace's: called once the new file is on disk, before it
// takes the document's place.
WriteResult writeSecuredDocument(const QString& path, QByteArray text,
                                 QByteArrayView lineEnd = CrLf,
                                 const FileReplace::BeforeItTakesThePlace& before = {});

ReadResult readPlainDocument(const QString& path);

} // namespace DocumentFiles
