// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordStore.h"

#include "SecretText.h"
#include "SettingsFile.h"

#include <array>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <sodium.h>
#include <sys/stat.h>

namespace {

const QString Group = QStringLiteral("Clorvane");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Every verifier this store writes is made here, with costs well within the
// bounds of what verify() checks.
static_assert(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 <= PasswordStore::MaxCheckMemoryKiB &&
              crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024 * crypto_pwhash_OPSLIMIT_INTERACTIVE <=
                  PasswordStore::MaxCheckWorkKiB);

QString makeVerifier(const QString& password)
{
    QByteArray utf8 = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const int rc = crypto_pwhash_str(
        out.data(), utf8.constData(), static_cast<unsigned long long>(utf8.size()),
        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    SecretText::wipe(utf8);
    if (rc != 0)
        return {};
    return QString::fromLatin1(out.data());
}

// What a write records and what it refuses; the file work is SettingsFile's.
WriteResult recordEntry(const QString& storePath, const QString& documentPath,
                        const QString& password)
{
    WriteResult refused;
    // An entry needs a key: a rule of the store's, not a failure of the system.
    if (documentPath.isEmpty()) {
        refused.error = FileError(FileError::Kind::NoDocument, storePath, {});
        return refused;
    }
    // The library must have started, and the hash have its memory; otherwise
    // nothing is recorded.
    if (!sodiumReady()) {
        refused.error = FileError(FileError::Kind::System, storePath, {});
        return refused;
    }
    const QString verifier = password.isEmpty() ? QString() : makeVerifier(password);
    if (!password.isEmpty() && verifier.isEmpty()) {
        refused.error = FileError(FileError::Kind::OutOfMemory, storePath, {});
        return refused;
    }
    return SettingsFile::replace(storePath, Group, PasswordStore::encodeKey(documentPath),
                                 verifier);
}

struct TerminatedVerifier {
    PasswordStore::Checkable checkable = PasswordStore::Checkable::Unparseable;
    std::array<char, crypto_pwhash_STRBYTES> text{};
    const char* data() const { return text.data(); }
};

// `verifier` as the NUL-terminated string libsodium reads, with whether it may
// be checked. Its form and costs are read here, to be bounded before anything
// is hashed; libsodium's own decoder then judges the values (salt and hash
// lengths, memory for the lanes).
TerminatedVerifier terminatedVerifier(const QString& verifier)
{
    TerminatedVerifier result;
    if (verifier.isEmpty() || !sodiumReady())
        return result;
    const QByteArray stored = verifier.toLatin1();
    if (verifier.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        stored.contains('\0') || QString::fromLatin1(stored) != verifier)
        return result;
    std::copy(stored.begin(), stored.end(), result.text.begin());

    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id?\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=[0-9]{1,10}"
                       "\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+\\z"));
    const QRegularExpressionMatch match = form.match(verifier);
    if (!match.hasMatch())
        return result;
    // Any limits will do: only whether the string decodes is wanted here.
    if (crypto_pwhash_str_needs_rehash(result.data(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) < 0)
        return result;
    const quint64 memoryKiB = match.captured(1).toULongLong();
    const quint64 passes = match.captured(2).toULongLong();
    const bool withinBounds =
        memoryKiB <= PasswordStore::MaxCheckMemoryKiB &&
        passes <= PasswordStore::MaxCheckWorkKiB / qMax<quint64>(memoryKiB, 1);
    result.checkable =
        withinBounds ? PasswordStore::Checkable::Yes : PasswordStore::Checkable::TooCostly;
    return result;
}

} // namespace

PasswordStore::PasswordStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString PasswordStore::defaultFilePath()
{
    QString name = QStringLiteral("clorvane");
    if (QCoreApplication::instance()) {
        const QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty() && !QFileInfo(args.first()).completeBaseName().isEmpty())
            name = QFileInfo(args.first()).completeBaseName();
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Clorvane/") + name + QStringLiteral(".ini");
}

bool PasswordStore::isStoreFile(const QString& path) const
{
    struct stat store {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &store) != 0)
        return QFileInfo(path).absoluteFilePath() == QFileInfo(m_filePath).absoluteFilePath();
    struct stat other {};
    return ::stat(QFile::encodeName(path).constData(), &other) == 0 &&
           other.st_dev == store.st_dev && other.st_ino == store.st_ino;
}

PasswordStore::Value PasswordStore::read(const QString& documentPath) const
{
    Value result;
    const SettingsFile::Lookup found =
        SettingsFile::read(m_filePath, Group, encodeKey(documentPath));
    result.error = found.error;
    if (!found.ok)
        return result;
    result.ok = true;
    result.verifier = found.entry.value;
    result.writtenKey = found.entry.writtenKey;
    result.writtenSection = found.entry.writtenSection;
    return result;
}

WriteResult PasswordStore::write(const QString& documentPath, const QString& password)
{
    return recordEntry(m_filePath, documentPath, password);
}

WriteResult PasswordStore::putBack(const QString& documentPath, const QString& verifier)
{
    if (documentPath.isEmpty())
        return {false, FileError(FileError::Kind::NoDocument, m_filePath, {})};
    return SettingsFile::replace(m_filePath, Group, encodeKey(documentPath), verifier);
}

PasswordStore::Checkable PasswordStore::checkable(const QString& verifier)
{
    return terminatedVerifier(verifier).checkable;
}

bool PasswordStore::verify(const QString& typed, const QString& verifier)
{
    const TerminatedVerifier terminated = terminatedVerifier(verifier);
    if (terminated.checkable != Checkable::Yes)
        return false;
    QByteArray utf8 = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(terminated.data(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    SecretText::wipe(utf8);
    return ok;
}

QString PasswordStore::encodeKey(const QString& documentPath)
{
    // Percent-encoding of the UTF-8 bytes leaves only letters, digits and
    // "-._~", so no key holds a group separator and every path keeps its own.
    return QString::fromLatin1(documentPath.toUtf8().toPercentEncoding());
}

QString PasswordStore::decodeKey(const QString& key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toLatin1()));
}
