// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileResult.h"

#include <QString>

// The per-user record of which secured documents have a password: one entry per
// document path, holding a salted Argon2id verifier, never the password.
class PasswordStore {
public:
    struct Error {
        enum class Kind {
            None,
            Unparseable, // the file does not parse; it is never written over
            Access,      // the file could not be read or written
            NotRegular,  // a folder, pipe, device or socket: it is never opened
            TooLarge,    // larger than a store may be: it is never read
        };
        Kind kind = Kind::None;
        QString path;   // the store file
        QString reason; // the system's reason, for Access (empty when it gave none)
        FileError::Node node = FileError::Node::Other; // what it is, for NotRegular
    };

    struct Value {
        bool ok = false;
        QString verifier; // empty when the document has no password
        Error error;
    };

    struct WriteResult {
        bool ok = false;
        Error error;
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

    Value read(const QString& documentPath) const;

    // Records the verifier of `password`, or the empty value for an empty one.
    WriteResult write(const QString& documentPath, const QString& password);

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
