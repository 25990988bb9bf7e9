#include "PasswordStore.h"

#include "SecretText.h"

#include <array>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <sodium.h>

namespace {

const QString Group = QStringLiteral("Clorvane");

// Stands for an entry that exists but holds no text (a value of another type
// written by hand): it is not empty, so the document still asks for a password,
// and it is not a verifier, so no answer opens it.
const QString UnreadableEntry = QStringLiteral("!unreadable");

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

PasswordStore::Error storeError(QSettings::Status status, const QString& path) {
    PasswordStore::Error error;
    error.path = path;
    switch (status) {
    case QSettings::NoError:
        error.kind = PasswordStore::Error::Kind::None;
        break;
    case QSettings::FormatError:
        error.kind = PasswordStore::Error::Kind::Unparseable;
        break;
    case QSettings::AccessError:
        error.kind = PasswordStore::Error::Kind::Access;
        break;
    }
    return error;
}

// The verifier is made here and nowhere else, so the parameters that verify()
// accepts are exactly these.
QString makeVerifier(const QString& password) {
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

// Owner-only access for the store's folder and file before anything sensitive is
// written: the settings writer replaces the file with one that keeps the old
// file's mode, and a new file would otherwise be world-readable.
bool prepareOwnerOnlyFile(const QString& filePath) {
    const QString dir = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, OwnerOnlyDir);
    QFile file(filePath);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnlyFile))
            return file.exists();
        file.close();
    }
    return QFile::setPermissions(filePath, OwnerOnlyFile) || QFileInfo(filePath).isWritable();
}

} // namespace

PasswordStore::PasswordStore(QString filePath)
    : m_filePath(std::move(filePath)) {}

QString PasswordStore::defaultFilePath() {
    QString name = QStringLiteral("clorvane");
    if (QCoreApplication::instance()) {
        const QStringList args = QCoreApplication::arguments();
        if (!args.isEmpty() && !QFileInfo(args.first()).completeBaseName().isEmpty())
            name = QFileInfo(args.first()).completeBaseName();
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Clorvane/") + name + QStringLiteral(".ini");
}

PasswordStore::Value PasswordStore::read(const QString& documentPath) const {
    Value result;
    QSettings settings(m_filePath, QSettings::IniFormat);
    result.error = storeError(settings.status(), m_filePath);
    if (result.error.kind != Error::Kind::None)
        return result;
    result.ok = true;
    if (documentPath.isEmpty())
        return result;

    settings.beginGroup(Group);
    const QString key = encodeKey(documentPath);
    if (!settings.contains(key))
        return result;
    const QVariant value = settings.value(key);
    // A verifier holds commas; edited by hand without its quotes it reads back
    // as a list, and joining the parts gives the verifier again.
    if (value.typeId() == QMetaType::QStringList)
        result.verifier = value.toStringList().join(QLatin1Char(','));
    else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        result.verifier = value.toString();
    else
        result.verifier = UnreadableEntry;
    return result;
}

PasswordStore::WriteResult PasswordStore::write(const QString& documentPath,
                                                const QString& password) {
    WriteResult result;
    result.error.path = m_filePath;
    result.error.kind = Error::Kind::Access;
    if (documentPath.isEmpty() || !sodiumReady())
        return result;

    {
        // Checked before anything is created or changed: a file that does not
        // parse would be replaced wholesale, losing every other document's entry.
        QSettings existing(m_filePath, QSettings::IniFormat);
        result.error = storeError(existing.status(), m_filePath);
        if (result.error.kind != Error::Kind::None)
            return result;
    }

    QString verifier;
    if (!password.isEmpty()) {
        verifier = makeVerifier(password);
        if (verifier.isEmpty()) {
            result.error.kind = Error::Kind::Access;
            return result;
        }
    }

    if (!prepareOwnerOnlyFile(m_filePath)) {
        result.error.kind = Error::Kind::Access;
        return result;
    }

    QSettings settings(m_filePath, QSettings::IniFormat);
    result.error = storeError(settings.status(), m_filePath);
    if (result.error.kind != Error::Kind::None)
        return result;
    settings.beginGroup(Group);
    settings.setValue(encodeKey(documentPath), verifier);
    settings.endGroup();
    // The settings cache answers reads in this process even when the file was
    // never written; only the status after sync tells.
    settings.sync();
    result.error = storeError(settings.status(), m_filePath);
    result.ok = result.error.kind == Error::Kind::None;
    return result;
}

bool PasswordStore::verify(const QString& typed, const QString& verifier) {
    if (verifier.isEmpty() || !sodiumReady())
        return false;
    const QByteArray stored = verifier.toLatin1();
    if (verifier.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        stored.contains('\0') || QString::fromLatin1(stored) != verifier)
        return false;
    std::array<char, crypto_pwhash_STRBYTES> terminated{};
    std::copy(stored.begin(), stored.end(), terminated.begin());
    // A hand-made verifier could name any cost; only the parameters this store
    // writes are accepted, so a store entry cannot make a prompt hang or exhaust
    // memory.
    if (crypto_pwhash_str_needs_rehash(terminated.data(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return false;
    QByteArray utf8 = typed.toUtf8();
    const bool ok = crypto_pwhash_str_verify(terminated.data(), utf8.constData(),
                                             static_cast<unsigned long long>(utf8.size())) == 0;
    SecretText::wipe(utf8);
    return ok;
}

QString PasswordStore::encodeKey(const QString& documentPath) {
    // Percent-encoding of the UTF-8 bytes leaves only letters, digits and
    // "-._~", so no key holds a group separator and every path keeps its own.
    return QString::fromLatin1(documentPath.toUtf8().toPercentEncoding());
}

QString PasswordStore::decodeKey(const QString& key) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toLatin1()));
}
