// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"
#include "PasswordStore.h"

#include <QString>

// Turns a failure reason into the French sentence the user is shown.
namespace CommandMessages {
QString readFailure(const FileError& error);
QString writeFailure(const FileError& error);
// Why the password store could not be read or written: one sentence for each
// kind of failure, naming the store and what is wrong with it.
QString storeFailure(const FileError& error);
// Why the password of `documentPath` cannot be checked, and where its entry
// `entry` of the store file `storePath` is.
QString uncheckablePassword(const QString& documentPath, PasswordStore::Checkable checkable,
                            const QString& storePath, const PasswordStore::Value& entry);
// A document of `size` bytes read from `path` whose editor text could not get
// its memory.
QString notShownForMemory(const QString& path, qint64 size);
// The editor's text could not become the bytes of the document at `path`;
// `fileThere` when a file was there already (it has not been touched).
QString notSavedForMemory(const QString& path, bool fileThere);
// A text about to be saved holds `count` characters that will be written as
// "?", the first of them `first`.
QString unkeptCharacters(qsizetype count, char32_t first);
} // namespace CommandMessages
