// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "PasswordStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <random>
#include <thread>

// The store's folder and file are the store's own: the modes of what a link
// leads to are never touched, a store found open to others is narrowed on its
// first read, and what a killed writer left is removed by the next one.
namespace {

class StoreFolder : public ::testing::Test {
protected:
    QString storeFolder() const { return QFileInfo(temp.storePath()).absolutePath(); }
    QString makeFolder(const QString& name, unsigned mode)
    {
        const QString folder = temp.file(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(setMode(folder, mode));
        return folder;
    }

    TempDir temp;
    PasswordStore store{temp.storePath()};
};

// A shared folder with its sticky and setgid bits, as /tmp or a group folder
// has them: a store whose folder or file leads there changes none of its modes,
// whether the write then succeeds or is refused.
TEST_F(StoreFolder, FolderReachedThroughALinkKeepsItsModes)
{
    const unsigned shared = 03777;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(storeFolder()).absolutePath()));

    // The store's folder is a link.
    const QString linkedFolder = makeFolder(QStringLiteral("shared"), shared);
    ASSERT_TRUE(QFile::link(linkedFolder, storeFolder()));
    EXPECT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    EXPECT_EQ(modeOf(linkedFolder), shared);
    EXPECT_TRUE(QFile::exists(linkedFolder + QStringLiteral("/clorvane.ini")));

    writeBytes(temp.storePath(), "[Clorvane\nnot a store");
    EXPECT_FALSE(store.write(QStringLiteral("/b.sec"), QStringLiteral("pw")).ok);
    EXPECT_EQ(modeOf(linkedFolder), shared);

    // The store file is a link into another folder.
    ASSERT_TRUE(QFile::remove(storeFolder()));
    makeFolder(QStringLiteral("config/Clorvane"), 0700);
    const QString otherFolder = makeFolder(QStringLiteral("other"), 02775);
    const QString real = otherFolder + QStringLiteral("/real.ini");
    writeBytes(real, "[Clorvane]\n");
    ASSERT_TRUE(setMode(real, 0600));
    ASSERT_TRUE(QFile::link(real, temp.storePath()));
    EXPECT_TRUE(store.write(QStringLiteral("/c.sec"), QStringLiteral("pw")).ok);
    EXPECT_EQ(modeOf(otherFolder), 02775u);
    EXPECT_TRUE(QFileInfo(temp.storePath()).isSymLink());
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"),
                                      PasswordStore(real).read(QStringLiteral("/c.sec")).verifier));
}

// The store's own folder loses group and other access and keeps its other bits.
TEST_F(StoreFolder, OwnFolderIsNarrowedKeepingItsOtherBits)
{
    makeFolder(QStringLiteral("config/Clorvane"), 02775);
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    EXPECT_EQ(modeOf(storeFolder()), 02700u);
}

struct ReadCase {
    const char* name;
    unsigned mode;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoreFoundOpen : public StoreFolder, public ::testing::WithParamInterface<ReadCase> {};

// Left open by hand or by another program, the file and its folder alike:
// narrowed by the first read, which still reads it, and without a word.
TEST_P(StoreFoundOpen, IsNarrowedByItsFirstRead)
{
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    ASSERT_TRUE(setMode(temp.storePath(), GetParam().mode));
    ASSERT_TRUE(setMode(storeFolder(), GetParam().mode | 0111));
    const QByteArray before = readBytes(temp.storePath());

    const PasswordStore::Value value = store.read(QStringLiteral("/a.sec"));

    ASSERT_TRUE(value.ok);
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), value.verifier));
    EXPECT_EQ(modeOf(temp.storePath()), 0600u);
    EXPECT_EQ(modeOf(storeFolder()), 0700u);
    EXPECT_EQ(readBytes(temp.storePath()), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, StoreFoundOpen,
                         ::testing::Values(ReadCase{"ReadableByAll", 0644},
                                           ReadCase{"WritableByAll", 0666},
                                           ReadCase{"ReadableByGroup", 0640},
                                           ReadCase{"ReadableByOthersOnly", 0604}),
                         CaseName());

// A store file that is a link leads to a file that is not the store's own to
// narrow: reading leaves its mode.
TEST_F(StoreFolder, ReadThroughALinkLeavesTheTargetsMode)
{
    const QString real = makeFolder(QStringLiteral("other"), 0755) + QStringLiteral("/real.ini");
    writeBytes(real, "[Clorvane]\n");
    ASSERT_TRUE(setMode(real, 0644));
    ASSERT_TRUE(QDir().mkpath(storeFolder()));
    ASSERT_TRUE(QFile::link(real, temp.storePath()));

    EXPECT_TRUE(store.read(QStringLiteral("/a.sec")).ok);
    EXPECT_EQ(modeOf(real), 0644u);
}

// Writers killed at random moments, and one killed at its rename, once its new
// file had a name: each following write leaves the folder holding the store
// and nothing else.
TEST_F(StoreFolder, NextWriteRemovesWhatKilledWritersLeft)
{
    std::random_device seed;
    const unsigned seedValue = seed();
    SCOPED_TRACE(testing::Message() << "random seed " << seedValue);
    std::mt19937 random(seedValue);
    // Enough entries that a copy takes a while to write and read back.
    for (int n = 0; n < 200; ++n)
        ASSERT_TRUE(store.write(QStringLiteral("/docs/%1.sec").arg(n), QString()).ok);
    // Kills fall anywhere in the helper's next two writes, however long a write
    // takes on this build.
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(store.write(QStringLiteral("/timed/%1.sec").arg(n), QString()).ok);
    const int window = static_cast<int>(qMax<qint64>(timer.nsecsElapsed() / 1000 / 5 * 2, 1000));

    const QString renames = QStringLiteral("rename,renameat,renameat2");
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        // The first run is killed by the tracer as it renames its new file.
        const bool atTheRename = kill == 0;
        QProcess helper;
        const QStringList arguments{QStringLiteral("store-loop"), temp.storePath(),
                                    QStringLiteral("/run %1/").arg(kill)};
        if (atTheRename)
            helper.start(QStringLiteral("strace"),
                         QStringList{QStringLiteral("-f"), QStringLiteral("-o"),
                                     QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                     QStringLiteral("trace=") + renames, QStringLiteral("-e"),
                                     QStringLiteral("inject=%1:signal=KILL:when=1").arg(renames),
                                     QStringLiteral(FAULT_HELPER)} +
                             arguments);
        else
            helper.start(QStringLiteral(FAULT_HELPER), arguments);
        ASSERT_TRUE(helper.waitForStarted(10000));
        if (atTheRename) {
            helper.waitForFinished(30000);
        } else {
            ASSERT_TRUE(helper.waitForReadyRead(30000));
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, window)(random)));
            helper.kill();
            helper.waitForFinished(10000);
        }

        const QStringList left = filesIn(storeFolder());
        if (atTheRename) {
            ASSERT_EQ(left.filter(QStringLiteral(".clorvane.ini.~clorvane~")).size(), 1)
                << "the killed writer left its new file: " << qPrintable(left.join(u' '));
        }
        ASSERT_TRUE(store.write(QStringLiteral("/after %1.sec").arg(kill), QString()).ok);
        ASSERT_EQ(filesIn(storeFolder()), QStringList{QStringLiteral("clorvane.ini")})
            << "left before this write: " << qPrintable(left.join(QLatin1Char(' ')));
    }
}

} // namespace
