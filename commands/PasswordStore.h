// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QString>

// The per-user record of which secured documents have a password: one entry per
// document path, holding a salted Argon2id verifier, never the password.
class PasswordStore {
public:
    struct Value {
        bool ok = false;
        // The entry's text, empty when the document has no password. Anything
        // but a verifier (a value Qt's settings would read as another type,
        // "@Variant(...)") is kept as the text it is, and verifies nothing.
        QString verifier;
        // Where a non-empty entry is: its key and section as the store file
        // writes them, for a message that must point at the line.
        QString writtenKey;
        QString writtenSection;
        // Why the store could not be read, as for any file.
        FileError error;
    };

    // The store lives in `filePath`, created with owner-only access on first write.
    explicit PasswordStore(QString filePath);

    // ~/.config/Clorvane/<executable base name>.ini (XDG_CONFIG_HOME honoured):
    // an executable started under another name sees a store of its own.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }

    // True when `path` names the store file itself: the same file, by device
    // and inode, reached under any name or link; or, while there is no store
    // file yet, the store's own path. A document is never written there.
    bool isStoreFile(const QString& path) const;

    // The store file's entry for `documentPath`. A file that is not there is no
    // entry; one that cannot be read, does not parse, or is reached through a
    // link that leads nowhere is a failure, never "no entry".
    Value read(const QString& documentPath) const;

    // Records the verifier of `password`, or the empty value for an empty one.
    // Once it succeeded, the entry is on disk: the file and its folder synced.
    WriteResult write(const QString& documentPath, const QString& password);

    // Puts back the entry `verifier` that a read gave for `documentPath`
    // before a write replaced it (the empty value where there was none).
    WriteResult putBack(const QString& documentPath, const QString& verifier);

    // Whether a check of `verifier` can be made at all. An Argon2id or Argon2i
    // verifier of any cost within the bounds below is checked, whatever build or
    // library version wrote it; a costlier one is refused unchecked, so that no
    // store entry can make a prompt hang or exhaust memory.
    enum class Checkable { Yes, Unparseable, TooCostly };
    static Checkable checkable(const QString& verifier);

    // The bounds of a verifier that is checked: its memory, and its memory times
    // its passes (the work of one check). On the machine this was measured on, a
    // check at the bounds takes about half a second.
    static constexpr quint64 MaxCheckMemoryKiB = 512 * 1024;
    static constexpr quint64 MaxCheckWorkKiB = 768 * 1024;

    // True only when `verifier` can be checked and was made from exactly `typed`.
    static bool verify(const QString& typed, const QString& verifier);

    // Settings keys must not contain "/" (a group separator there); every
    // distinct path string gets a distinct key, and decodeKey inverts encodeKey.
    static QString encodeKey(const QString& documentPath);
    static QString decodeKey(const QString& key);

private:
    QString m_filePath;
};
