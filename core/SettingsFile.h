// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"
#include "SettingsText.h"

#include <QString>

// A private settings file, read and changed as text (SettingsText), entry by
// entry. A change replaces the file whole: under a lock file, the changed text
// goes through the replace step documents take (ReplaceStep), read back before
// it is renamed over the file, and the folder is synced after. A
// reader sees the old file or the new one, never a mix, and a write that
// failed leaves the file as it was. Every read reads the file itself: nothing
// is kept between calls, so what another process wrote is always seen, however
// coarse the file system's timestamps.
namespace SettingsFile {

// The largest settings file read or written. It is read whole into memory, and
// a write holds it about twice over, so this keeps the worst case to a few tens
// of megabytes; an entry of about a hundred bytes a document leaves room for
// a hundred thousand documents and more.
inline constexpr qint64 MaxFileSize = qint64(16) << 20;

// The most lines a settings file may have: a store of one line per document
// stays far below this, and a scan of this many lines stays short.
inline constexpr qsizetype MaxLines = 250000;

struct Lookup {
    bool ok = false;
    // Why not: Kind::Unparseable for a file that does not parse (with its first
    // such line; it is then never written over), TooManyLines, NotRegular or
    // TooLarge for what is never read, BrokenLink for a link that leads
    // nowhere, otherwise the system's reason.
    FileError error;
    SettingsText::Entry entry;
};

// The entry `group`/`key` of the file at `filePath`; the whole file is parsed,
// so a file that does not parse is reported whatever `key` is (an empty `key`
// only checks the file). No file there reads as no entry; a link there that
// leads nowhere, or back to itself, is refused (Kind::BrokenLink). The path is
// opened once and its node judged once: a folder, pipe, device or socket is
// never opened as a file. The file, when it is there itself and not through a
// link, and its folder, when it is not a link, lose any group and other access.
Lookup read(const QString& filePath, const QString& group, const QString& key);

// Sets the entry `group`/`key` of the file at `filePath` to `value`. The file
// is left with owner-only access, and so is its folder when it was made here
// or is a folder of its own, not a symbolic link; a file reached through a
// symbolic link is replaced at the link's target, and the target's folder
// keeps its mode; a link that leads nowhere, or back to itself, is refused
// (Kind::BrokenLink), never replaced. The lock file beside the file is a
// regular file of this user's, never followed through a link nor opened when
// it is anything else; it is removed after the change. What a writer killed
// before its rename left is removed.
WriteResult replace(const QString& filePath, const QString& group, const QString& key,
                    const QString& value);

} // namespace SettingsFile
