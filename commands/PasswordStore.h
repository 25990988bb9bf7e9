#pragma once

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
        };
        Kind kind = Kind::None;
        QString path; // the store file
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

    Value read(const QString& documentPath) const;

    // Records the verifier of `password`, or the empty value for an empty one.
    WriteResult write(const QString& documentPath, const QString& password);

    // True only when `verifier` is a valid verifier made from exactly `typed`.
    static bool verify(const QString& typed, const QString& verifier);

    // Settings keys must not contain "/" (a group separator there); every
    // distinct path string gets a distinct key, and decodeKey inverts encodeKey.
    static QString encodeKey(const QString& documentPath);
    static QString decodeKey(const QString& key);

private:
    QString m_filePath;
};
