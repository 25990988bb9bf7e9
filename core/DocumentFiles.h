// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentCodePage.h"
#include "FileReplace.h"
#include "FileResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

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

// Told after each part of a read: `done` bytes of `total`. False gives the
// read up there: it fails as GivenUp, its bytes (what it had read) left in the
// result for the caller to wipe.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

// Reads the whole file, unscrambles it and takes the stored line end off.
SecuredDocument readSecuredDocumentWithLineEnd(const QString& path,
                                               const ReadProgress& progress = {});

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

// An editor text given a piece at a time: a source calls `piece` with each
// piece in order (a view valid for that call only) and returns true; false
// when `piece` returned false or the text was given up.
using TextPiece = std::function<bool(QStringView)>;
using EditorTextSource = std::function<bool(const TextPiece& piece)>;

// Whether a text that holds characters the code page cannot keep is saved all
// the same, with those characters as "?".
using AcceptUnkept = std::function<bool(const DocumentCodePage::Unkept&)>;

// How much of a document is encoded and scrambled at a time.
inline constexpr qsizetype SaveChunk = qsizetype(1) << 20;

// Writes the editor text that `text` gives as a secured document ending in
// `lineEnd`, as writeSecuredDocument does with its bytes, in one pass over
// the text: it is encoded, its unkept characters counted and scrambled
// `chunk` bytes at a time, each chunk at its place in the document, straight
// into the new file. When the text holds characters the code page cannot
// keep, `acceptUnkept` is asked before the new content replaces anything (on
// the route that writes the file in place, before it is written, after a pass
// that only counts); a no, or a source that gives up, fails as
// FileError::Kind::GivenUp and leaves the earlier file as it was.
// `before` is FileReplace's, called after that question.
WriteResult writeSecuredText(const QString& path, const EditorTextSource& text,
                             QByteArrayView lineEnd, const AcceptUnkept& acceptUnkept,
                             const FileReplace::BeforeItTakesThePlace& before = {},
                             qsizetype chunk = SaveChunk);

ReadResult readPlainDocument(const QString& path);
ReadResult readPlainDocument(const QString& path, const ReadProgress& progress);

} // namespace DocumentFiles
