// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "PasswordStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <sys/stat.h>

// The password store under faults of its file and folder, and with keys made
// of every byte a file name can hold.
namespace {

class StoreFault : public ::testing::Test {
protected:
    QString storeFolder() const { return QFileInfo(temp.storePath()).absolutePath(); }

    TempDir temp;
    PasswordStore store{temp.storePath()};
};

// Root writes into any folder, so as root the test runs again as user 65534.
TEST_F(StoreFault, ReadOnlyFolderRefusesTheWriteAndKeepsTheStore)
{
    if (const auto child = ChildTest::rerunAsUnprivileged()) {
        EXPECT_TRUE(child->passed) << qPrintable(child->output);
        return;
    }
    ASSERT_TRUE(store.write(QStringLiteral("/docs/a.sec"), QStringLiteral("pw")).ok);
    const QByteArray before = readBytes(temp.storePath());
    ASSERT_TRUE(setMode(storeFolder(), 0500));

    const WriteResult written = store.write(QStringLiteral("/docs/b.sec"), QStringLiteral("pw"));

    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, FileError::Kind::System);
    EXPECT_EQ(written.error.path, temp.storePath());
    // The lock file could not be made: the message says so in the system's words.
    EXPECT_EQ(written.error.reason, qt_error_string(EACCES));
    EXPECT_EQ(
        CommandMessages::storeFailure(written.error),
        CommandTexts::StoreInaccessibleBecause.arg(temp.storePath(), qt_error_string(EACCES)));
    EXPECT_EQ(readBytes(temp.storePath()), before);
    EXPECT_EQ(filesIn(storeFolder()), QStringList{QStringLiteral("clorvane.ini")});
    const PasswordStore::Value kept = store.read(QStringLiteral("/docs/a.sec"));
    ASSERT_TRUE(kept.ok);
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), kept.verifier));
    setMode(storeFolder(), 0700);
}

TEST_F(StoreFault, UnreadableStoreIsReportedWithTheSystemsReason)
{
    if (const auto child = ChildTest::rerunAsUnprivileged()) {
        EXPECT_TRUE(child->passed) << qPrintable(child->output);
        return;
    }
    ASSERT_TRUE(store.write(QStringLiteral("/docs/a.sec"), QStringLiteral("pw")).ok);
    ASSERT_TRUE(setMode(temp.storePath(), 0200));

    const PasswordStore::Value read = store.read(QStringLiteral("/docs/a.sec"));

    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.kind, FileError::Kind::System);
    EXPECT_EQ(
        CommandMessages::storeFailure(read.error),
        CommandTexts::StoreInaccessibleBecause.arg(temp.storePath(), qt_error_string(EACCES)));
    setMode(temp.storePath(), 0600);
}

struct Garbage {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const Garbage& g, std::ostream* os)
{
    *os << g.name;
}

QByteArray randomBytes()
{
    QByteArray bytes(4096, Qt::Uninitialized);
    quint32 value = 12345;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 24);
    }
    return bytes;
}

class GarbageStore : public StoreFault, public ::testing::WithParamInterface<Garbage> {};

// Files a store could be replaced by: each is reported, and stays as it is.
TEST_P(GarbageStore, IsReportedAndNeverWrittenOver)
{
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    writeBytes(temp.storePath(), GetParam().bytes);

    EXPECT_EQ(store.read(QStringLiteral("/a.sec")).error.kind, FileError::Kind::Unparseable);
    const WriteResult written = store.write(QStringLiteral("/a.sec"), QStringLiteral("pw"));
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, FileError::Kind::Unparseable);
    EXPECT_EQ(readBytes(temp.storePath()), GetParam().bytes);
    EXPECT_EQ(filesIn(storeFolder()), QStringList{QStringLiteral("clorvane.ini")});
}

INSTANTIATE_TEST_SUITE_P(Kinds, GarbageStore,
                         ::testing::Values(Garbage{"RandomBytes", randomBytes()},
                                           Garbage{"Zeros", QByteArray(512, '\0')},
                                           Garbage{"PlainText", "Chère amie,\nà bientôt.\n"},
                                           Garbage{"Utf16",
                                                   QByteArray("\xFF\xFE[\0C\0]\0\n\0", 10)},
                                           Garbage{"LineWithoutValue", "[Clorvane]\n%252Fa.sec\n"},
                                           Garbage{"ControlBytes", "\x01\x02\x03\x04"}),
                         CaseName());

// Every byte but NUL can be part of a file name; the program gets the names as
// Qt decodes them. Each decoded path keeps an entry of its own, found again by
// a store that reads the file afresh.
TEST_F(StoreFault, KeysOfEveryByteAFileNameCanHoldKeepTheirOwnEntries)
{
    QByteArray everyByte;
    QStringList paths;
    for (int b = 1; b < 256; ++b) {
        everyByte += static_cast<char>(b);
        paths << QFile::decodeName(QByteArray("/docs/") + static_cast<char>(b) +
                                   QByteArray(".sec"));
    }
    paths << QFile::decodeName("/docs/" + everyByte + ".sec");
    // Bytes that are not UTF-8 decode alike; those paths are one string, as the
    // file dialog would hand them over.
    const QStringList distinct = QSet<QString>(paths.begin(), paths.end()).values();
    ASSERT_GT(distinct.size(), 128);

    // A password on a few, the empty value on the rest: each password costs a hash.
    QSet<QString> protectedPaths;
    for (const char b : {'\x01', '\n', '"', '%', '/', '=', '[', '\\', '\x80'})
        protectedPaths << QFile::decodeName(QByteArray("/docs/") + b + QByteArray(".sec"));
    protectedPaths << paths.last();
    for (const QString& path : distinct)
        ASSERT_TRUE(store.write(path, protectedPaths.contains(path) ? path : QString()).ok)
            << qPrintable(path);

    QSettings ini(temp.storePath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Clorvane"));
    QSet<QString> decoded;
    for (const QString& key : ini.childKeys())
        decoded << PasswordStore::decodeKey(key);
    EXPECT_EQ(decoded, QSet<QString>(distinct.begin(), distinct.end()));

    PasswordStore reopened(temp.storePath());
    for (const QString& path : protectedPaths) {
        const PasswordStore::Value value = reopened.read(path);
        ASSERT_TRUE(value.ok);
        EXPECT_TRUE(PasswordStore::verify(path, value.verifier)) << qPrintable(path);
    }
}

struct ModeCase {
    const char* name;
    unsigned folderMode;
    int fileMode; // -1: no store file yet
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreModes : public StoreFault, public ::testing::WithParamInterface<ModeCase> {};

// The folder and the file may exist before the first write, made by hand or by
// an older program with the usual modes: both end owner-only.
TEST_P(StoreModes, FolderAndFileEndOwnerOnly)
{
    const ModeCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    ASSERT_TRUE(setMode(storeFolder(), c.folderMode));
    if (c.fileMode >= 0) {
        writeBytes(temp.storePath(), "[Clorvane]\n");
        ASSERT_TRUE(setMode(temp.storePath(), static_cast<unsigned>(c.fileMode)));
    }
    const mode_t previousMask = ::umask(0);

    const bool written = store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok;

    ::umask(previousMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(temp.storePath()), 0600u);
    EXPECT_EQ(modeOf(storeFolder()), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreModes,
                         ::testing::Values(ModeCase{"FolderOpenToAll", 0755, -1},
                                           ModeCase{"FolderWritableByAll", 0777, -1},
                                           ModeCase{"FileReadableByAll", 0755, 0644},
                                           ModeCase{"FileWritableByAll", 0777, 0666},
                                           ModeCase{"FileReadableByGroup", 0750, 0640}),
                         CaseName());

} // namespace
