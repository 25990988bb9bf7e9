// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "PasswordStore.h"
#include "QtSettingsValues.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <cstdio>
#include <optional>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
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
    // The store reads text: what Qt reads as text reads alike, and what Qt
    // would decode as another type is kept as its text, never empty.
    if (const std::optional<QString> text = qtValueAsText(raw))
        require(value.verifier == *text, "a text entry reads as Qt reads it");
    else
        require(!value.verifier.isEmpty(), "a typed entry never reads as no password");
    if (value.verifier.isEmpty())
        return;
    for (const QString& typed : PasswordsNeverStored)
        require(!PasswordStore::verify(typed, value.verifier), "garbage never verifies");
    requireWithinBound(value.verifier);
}

// Qt's settings reader decodes a value that starts with "@" as a typed value,
// and a deep or huge "@Variant(...)" exhausts its stack or its memory. It is
// the oracle for the texts in which no value can start with "@": no "@", and
// no escape ("\x..", "\ooo") that could make one.
bool qtCanRead(const QByteArray& input)
{
    static const QRegularExpression numericEscape(QStringLiteral("\\\\[x0-7]"));
    return !input.contains('@') && !numericEscape.match(QString::fromLatin1(input)).hasMatch();
}

const QString Group = QStringLiteral("Clorvane");
const QString AddedValue = QStringLiteral("v, \"w\"");

// Records an entry in the text as the store's writer would, and checks that
// it reads back and, as Qt reads them, changes no other entry.
void checkChange(const QByteArray& input, const QString& probePath, const QString& changedPath)
{
    const QString added = PasswordStore::encodeKey(QStringLiteral("/home/u/ajout\u00e9.sec"));
    const SettingsText::Scan scanned =
        SettingsText::scan(input, Group, added, SettingsFile::MaxLines);
    if (scanned.status != SettingsText::Status::Parsed)
        return;
    qsizetype addedLines = 0;
    const QByteArray changed =
        SettingsText::withEntry(input, scanned, Group, added, AddedValue, &addedLines);
    const SettingsText::Scan again =
        SettingsText::scan(changed, Group, added, SettingsFile::MaxLines + 3);
    const bool newSection = scanned.ownLine < 0 && scanned.ownSectionStart < 0;
    // A new section never goes where a line before it would carry on into it
    // (a quote left open, a backslash at the end).
    require(!newSection || again.lines == scanned.lines - scanned.entryLines.size() + addedLines,
            "a new section is never swallowed");
    // Within the section, a heading that ends the text with a quote open would
    // swallow the line added after it: the line count says so, and the writer
    // refuses the change.
    if (again.lines != scanned.lines - scanned.entryLines.size() + addedLines)
        return;
    require(again.status == SettingsText::Status::Parsed && again.entry.present &&
                again.entry.value == AddedValue,
            "a recorded entry reads back");
    if (!qtCanRead(input))
        return;
    writeRaw(changedPath, asTheNewerReaderSeesIt(changed));
    QSettings before(probePath, QSettings::IniFormat);
    QSettings after(changedPath, QSettings::IniFormat);
    QHash<QString, QVariant> expected = qtValues(before);
    expected.insert(Group + QLatin1Char('/') + added, AddedValue);
    require(after.status() == QSettings::NoError && qtValues(after) == expected,
            "recording an entry changes no other, as Qt reads them");
}

} // namespace

// Arbitrary bytes as the store file: reading any entry neither crashes nor turns
// a value into "no password", a value that is not a verifier of a password
// never accepts it, and an entry recorded in it changes no other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // New names each time: Qt's settings cache a file by name.
    static int run = 0;
    ++run;
    const QString storePath = workFile(QStringLiteral("store-%1.ini").arg(run));
    const QString probePath = workFile(QStringLiteral("probe-%1.ini").arg(run));
    const QString changedPath = workFile(QStringLiteral("changed-%1.ini").arg(run));
    const QByteArray input = bytesOf(data, size);
    writeRaw(storePath, input);
    writeRaw(probePath, asTheNewerReaderSeesIt(input));

    const PasswordStore store(storePath);
    const PasswordStore::Value first = store.read(QStringLiteral("/home/u/x.sec"));
    if (qtCanRead(input)) {
        QSettings settings(probePath, QSettings::IniFormat);
        // Sections are parsed lazily; reading every key makes the status final.
        settings.allKeys();
        if (settings.status() != QSettings::NoError) {
            require(!first.ok, "a store that does not parse is reported");
            require(first.error.kind == FileError::Kind::Unparseable, "as unparseable");
            require(first.verifier.isEmpty(), "and gives no value");
        } else {
            require(first.ok, "a store that parses reads");
            settings.beginGroup(Group);
            const QStringList keys = settings.childKeys();
            for (qsizetype i = 0; i < keys.size() && i < 4; ++i) {
                const QString documentPath = PasswordStore::decodeKey(keys[i]);
                // A document path is never empty, and a key that is not in the
                // store's own encoding names no path the store would look up.
                if (!documentPath.isEmpty() && PasswordStore::encodeKey(documentPath) == keys[i])
                    checkEntry(store, documentPath, settings.value(keys[i]));
            }
        }
    }
    checkChange(input, probePath, changedPath);

    for (const QString& typed : PasswordsNeverStored)
        require(!PasswordStore::verify(typed, QString::fromLatin1(input)),
                "the raw input never verifies");
    requireWithinBound(QString::fromLatin1(input));
    QFile::remove(storePath);
    QFile::remove(probePath);
    QFile::remove(changedPath);
    return 0;
}
