// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "PasswordStore.h"

#include <cstdio>
#include <QFile>
#include <QSettings>
#include <QVariant>

namespace {

// No seed and no store written by the fuzzer's inputs holds a verifier of these,
// so nothing read from garbage may accept them.
const QString PasswordsNeverStored[] = {QString(), QStringLiteral("pas-le-bon"),
                                        QStringLiteral("secret ")};

// A verifier that is checked names costs within the bound, as libsodium reads
// them: a check stays short and small whatever the store holds.
void requireWithinBound(const QString& verifier)
{
    if (PasswordStore::checkable(verifier) != PasswordStore::Checkable::Yes)
        return;
    const QByteArray text = verifier.toLatin1();
    const QList<QByteArray> fields = text.split('$');
    require(fields.size() == 6, "a checked verifier has six fields");
    unsigned long long memoryKiB = 0;
    unsigned long long passes = 0;
    unsigned lanes = 0;
    require(std::sscanf(fields[3].constData(), "m=%llu,t=%llu,p=%u", &memoryKiB, &passes, &lanes) ==
                3,
            "a checked verifier names its costs");
    require(memoryKiB <= PasswordStore::MaxCheckMemoryKiB &&
                memoryKiB * passes <= PasswordStore::MaxCheckWorkKiB,
            "a checked verifier is within the bound");
}

void checkEntry(const PasswordStore& store, const QString& documentPath, const QVariant& raw)
{
    const PasswordStore::Value value = store.read(documentPath);
    require(value.ok, "every entry of a store that parses reads");
    const bool rawHoldsText =
        !raw.toString().isEmpty() || !raw.toStringList().join(QString()).isEmpty();
    if (rawHoldsText || (raw.isValid() && !raw.canConvert<QString>()))
        require(!value.verifier.isEmpty(), "an entry with content never reads as no password");
    if (value.verifier.isEmpty())
        return;
    for (const QString& typed : PasswordsNeverStored)
        require(!PasswordStore::verify(typed, value.verifier), "garbage never verifies");
    requireWithinBound(value.verifier);
}

} // namespace

// Arbitrary bytes as the store file: reading any entry neither crashes nor turns
// a value into "no password", and a value that is not a verifier of a password
// never accepts it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // New names each time: the settings cache a file by name, and only the first
    // reader of a file in a process is told that it does not parse. The store and
    // this check read separate copies so that neither hides the other's status.
    static int run = 0;
    ++run;
    const QString storePath = workFile(QStringLiteral("store-%1.ini").arg(run));
    const QString probePath = workFile(QStringLiteral("probe-%1.ini").arg(run));
    const QByteArray input = bytesOf(data, size);
    writeRaw(storePath, input);
    writeRaw(probePath, input);

    const PasswordStore store(storePath);
    const PasswordStore::Value first = store.read(QStringLiteral("/home/u/x.sec"));
    QSettings settings(probePath, QSettings::IniFormat);
    // Sections are parsed lazily; reading every key makes the status final.
    settings.allKeys();
    if (settings.status() != QSettings::NoError) {
        require(!first.ok, "a store that does not parse is reported");
        require(first.error.kind == PasswordStore::Error::Kind::Unparseable, "as unparseable");
        require(first.verifier.isEmpty(), "and gives no value");
    } else {
        require(first.ok, "a store that parses reads");
        settings.beginGroup(QStringLiteral("Clorvane"));
        const QStringList keys = settings.childKeys();
        for (qsizetype i = 0; i < keys.size() && i < 4; ++i) {
            const QString documentPath = PasswordStore::decodeKey(keys[i]);
            // A document path is never empty, and a key that is not in the
            // store's own encoding names no path the store would look up.
            if (!documentPath.isEmpty() && PasswordStore::encodeKey(documentPath) == keys[i])
                checkEntry(store, documentPath, settings.value(keys[i]));
        }
    }

    for (const QString& typed : PasswordsNeverStored)
        require(!PasswordStore::verify(typed, QString::fromLatin1(input)),
                "the raw input never verifies");
    requireWithinBound(QString::fromLatin1(input));
    QFile::remove(storePath);
    QFile::remove(probePath);
    return 0;
}
