// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordStore.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QSettings>

// Two running copies of the program record entries in the one store of their
// user at the same time: neither may lose an entry the other has written.
namespace {

constexpr int EntriesEach = 200;
// One entry in this many gets a real password: each costs a full Argon2id hash,
// the others only the store's read, merge and replace.
constexpr int PasswordEvery = 20;

struct Span {
    qint64 start = 0;
    qint64 end = 0;
};

Span spanOf(const QByteArray& output)
{
    Span span;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("start "))
            span.start = line.mid(6).toLongLong();
        if (line.startsWith("end "))
            span.end = line.mid(4).toLongLong();
    }
    return span;
}

TEST(ConcurrentStore, TwoProcessesRecordingAtOnceKeepEveryEntry)
{
    TempDir temp;
    const QString storePath = temp.storePath();
    const QStringList prefixes = {QStringLiteral("/first/doc "), QStringLiteral("/second/doc ")};
    QProcess writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w].start(QStringLiteral(FAULT_HELPER),
                         {QStringLiteral("store-batch"), storePath, prefixes[w],
                          QString::number(EntriesEach), QString::number(PasswordEvery)});
        ASSERT_TRUE(writers[w].waitForStarted(10000));
    }
    for (QProcess& writer : writers) {
        writer.write("go\n");
        ASSERT_TRUE(writer.waitForBytesWritten(10000));
    }
    Span spans[2];
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(writers[w].waitForFinished(120000));
        EXPECT_EQ(writers[w].exitCode(), 0) << writers[w].readAllStandardError().constData();
        spans[w] = spanOf(writers[w].readAllStandardOutput());
    }
    EXPECT_TRUE(spans[0].start < spans[1].end && spans[1].start < spans[0].end)
        << "the two writers did not run at the same time: " << spans[0].start << "-" << spans[0].end
        << " and " << spans[1].start << "-" << spans[1].end;

    QSettings ini(storePath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Clorvane"));
    EXPECT_EQ(ini.childKeys().size(), 2 * EntriesEach);
    PasswordStore store(storePath);
    for (const QString& prefix : prefixes) {
        for (int n = 0; n < EntriesEach; ++n) {
            const QString doc = prefix + QString::number(n);
            ASSERT_TRUE(ini.contains(PasswordStore::encodeKey(doc))) << qPrintable(doc);
            const PasswordStore::Value value = store.read(doc);
            ASSERT_TRUE(value.ok);
            if (n % PasswordEvery == 0)
                EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw-") + doc, value.verifier))
                    << qPrintable(doc);
            else
                EXPECT_TRUE(value.verifier.isEmpty()) << qPrintable(doc);
        }
    }
}

} // namespace
