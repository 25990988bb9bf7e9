// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultTexts.h"
#include "FileBytes.h"
#include "PasswordStore.h"
#include "TempDir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <random>
#include <thread>

// A process killed at a random moment while it writes: whatever it was doing,
// the file on disk is afterwards one complete version, never a mix or a
// truncation, and the next writer is not blocked by what the killed one left.
namespace {

constexpr int Kills = 50;

// Starts the helper and waits for its first report.
bool startHelper(QProcess& helper, const QStringList& arguments)
{
    helper.start(QStringLiteral(FAULT_HELPER), arguments);
    return helper.waitForStarted(10000) && helper.waitForReadyRead(30000);
}

// Kills the helper after a random share of `window`, so that the kills fall
// anywhere in its write cycle.
void killSoon(QProcess& helper, std::mt19937& random, std::chrono::microseconds window)
{
    std::uniform_int_distribution<long> delay(0, window.count());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    helper.kill();
    helper.waitForFinished(10000);
}

// How long the helper takes from its first report to the report `until`.
std::chrono::microseconds timeUntil(QProcess& helper, const QByteArray& until)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray seen = helper.peek(1 << 16);
    while (!seen.contains(until) && helper.waitForReadyRead(30000))
        seen = helper.peek(1 << 16);
    return std::chrono::microseconds(qMax<qint64>(timer.nsecsElapsed() / 1000, 1000));
}

// True when the helper's last report says it had begun a save and not ended it.
bool killedWhileSaving(QProcess& helper)
{
    const QList<QByteArray> lines = helper.readAllStandardOutput().trimmed().split('\n');
    return lines.last().startsWith("saving");
}

// Files beside `kept` in its folder: what the killed writer left unfinished.
QStringList leftovers(const QString& folder, const QStringList& kept)
{
    QStringList found = filesIn(folder);
    for (const QString& name : kept)
        found.removeAll(name);
    return found;
}

void removeAll(const QString& folder, const QStringList& names)
{
    for (const QString& name : names)
        QFile::remove(folder + QLatin1Char('/') + name);
}

TEST(InterruptedWrite, KilledSaveLeavesTheOldOrTheNewDocumentByteForByte)
{
    TempDir temp;
    std::random_device seed;
    const unsigned seedValue = seed();
    SCOPED_TRACE(testing::Message() << "random seed " << seedValue);
    std::mt19937 random(seedValue);

    const QByteArray textA = FaultTexts::documentText(3 << 20, 'A');
    const QByteArray textB = FaultTexts::documentText(5 << 20, 'B');
    const QByteArray fileA = securedBytes(textA);
    const QByteArray fileB = securedBytes(textB);
    writeBytes(temp.file(QStringLiteral("a.txt")), textA);
    writeBytes(temp.file(QStringLiteral("b.txt")), textB);
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("docs")));
    const QString folder = temp.file(QStringLiteral("docs"));
    const QString document = folder + QStringLiteral("/big.sec");
    writeBytes(document, fileA);
    const QStringList arguments = {QStringLiteral("save-loop"), document,
                                   temp.file(QStringLiteral("a.txt")),
                                   temp.file(QStringLiteral("b.txt"))};

    std::chrono::microseconds cycle{};
    int sawA = 0;
    int sawB = 0;
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess helper;
        ASSERT_TRUE(startHelper(helper, arguments)) << helper.readAllStandardError().constData();
        // Kills fall across a save of each document and into the next one.
        if (kill == 0)
            cycle = timeUntil(helper, "saved B") * 3 / 2;
        killSoon(helper, random, cycle);
        if (killedWhileSaving(helper))
            ++interrupted;

        const QByteArray onDisk = readBytes(document);
        ASSERT_TRUE(onDisk == fileA || onDisk == fileB)
            << "after the kill the document is " << onDisk.size() << " bytes, neither version";
        ++(onDisk == fileA ? sawA : sawB);
        removeAll(folder, leftovers(folder, {QStringLiteral("big.sec")}));
    }
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0) << "the helper never finished a save of the second document";
    EXPECT_GT(interrupted, 0) << "no kill fell in the middle of a save";
}

TEST(InterruptedWrite, KilledStoreWriterLosesNoEntry)
{
    TempDir temp;
    std::random_device seed;
    const unsigned seedValue = seed();
    SCOPED_TRACE(testing::Message() << "random seed " << seedValue);
    std::mt19937 random(seedValue);

    const QString storePath = temp.storePath();
    const QString folder = QFileInfo(storePath).absolutePath();
    QStringList protectedDocs;
    QStringList verifiers;
    QStringList recorded;
    {
        PasswordStore store(storePath);
        for (int n = 0; n < 3; ++n) {
            protectedDocs << QStringLiteral("/docs/protected %1.sec").arg(n);
            ASSERT_TRUE(store.write(protectedDocs.last(), protectedDocs.last()).ok);
            verifiers << store.read(protectedDocs.last()).verifier;
            ASSERT_TRUE(PasswordStore::verify(protectedDocs.last(), verifiers.last()));
        }
        for (int n = 0; n < 40; ++n) {
            recorded << QStringLiteral("/docs/open %1.sec").arg(n);
            ASSERT_TRUE(store.write(recorded.last(), QString()).ok);
        }
    }

    std::chrono::microseconds cycle{};
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess helper;
        const QString prefix = QStringLiteral("/docs/run %1/entry ").arg(kill);
        ASSERT_TRUE(startHelper(helper, {QStringLiteral("store-loop"), storePath, prefix}))
            << helper.readAllStandardError().constData();
        if (kill == 0)
            cycle = timeUntil(helper, prefix.toUtf8() + "9\n");
        killSoon(helper, random, cycle);
        // Every entry the helper reported done was on disk before it was killed.
        for (const QByteArray& line : helper.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                recorded << QString::fromUtf8(line);

        // The verifiers are compared as text: each still verifies if it is unchanged.
        PasswordStore store(storePath);
        for (int n = 0; n < protectedDocs.size(); ++n) {
            const PasswordStore::Value value = store.read(protectedDocs[n]);
            ASSERT_TRUE(value.ok) << "the store no longer parses";
            ASSERT_EQ(value.verifier, verifiers[n]) << qPrintable(protectedDocs[n]);
        }
        QSettings ini(storePath, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Clorvane"));
        for (const QString& doc : recorded)
            ASSERT_TRUE(ini.contains(PasswordStore::encodeKey(doc))) << qPrintable(doc);

        const QStringList unfinished = leftovers(folder, {QFileInfo(storePath).fileName()});
        if (!unfinished.isEmpty())
            ++interrupted;
        // The lock is left in place: the next writer must see that it is stale.
        removeAll(folder,
                  unfinished.filter(QRegularExpression(QStringLiteral("\\.ini\\.(?!lock$)"))));
    }
    EXPECT_GT(interrupted, 0) << "no kill fell in the middle of a write";

    // A lock left by the last killed writer does not keep the next one waiting.
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(PasswordStore(storePath).write(QStringLiteral("/docs/after.sec"), QString()).ok);
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace
