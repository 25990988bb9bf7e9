// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "FileBytes.h"
#include "PasswordStore.h"
#include "SettingsFile.h"
#include "TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

// What other users, other programs and killed writers can leave in and beside
// a store that holds one password: each row puts one thing there, then reads
// that password and records another document. A read never crashes and a
// write never hangs; what cannot be used is refused with a message saying
// what it is, and the store stays as it was.
namespace {

using Kind = PasswordStore::Error::Kind;
namespace Texts = CommandTexts;

const QString Protected = QStringLiteral("/docs/a.sec");
const QString Added = QStringLiteral("/docs/b.sec");
const QString Nested = QStringLiteral("/docs/nested.sec");

QString lockPathOf(const QString& storePath)
{
    return storePath + QStringLiteral(".lock");
}

QString folderOf(const QString& storePath)
{
    return QFileInfo(storePath).absolutePath();
}

// The line the store writes for `documentPath`'s entry, up to its "=".
QByteArray writtenKey(const QString& documentPath)
{
    return PasswordStore::encodeKey(documentPath).toLatin1().replace("%", "%25");
}

void appendBytes(const QString& path, const QByteArray& bytes)
{
    writeBytes(path, readBytes(path) + bytes);
}

// A value Qt's settings reader decodes as `depth` lists, each in the one
// before: its decoder recurses once for each.
QByteArray nestedLists(int depth)
{
    QByteArray value("@Variant(");
    for (int n = 0; n < depth; ++n)
        value += "\\0\\0\\0\\t\\0\\0\\0\\x1";
    return value + "\\0\\0\\0\\t\\0\\0\\0\\0)";
}

void pipeAtTheLock(const QString& storePath)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockPathOf(storePath)).constData(), 0600), 0);
}

void linkToZeroAtTheLock(const QString& storePath)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), lockPathOf(storePath)));
}

void linkToAFileAtTheLock(const QString& storePath)
{
    const QString elsewhere = folderOf(folderOf(storePath)) + QStringLiteral("/elsewhere");
    writeBytes(elsewhere, "not a lock");
    ASSERT_TRUE(QFile::link(elsewhere, lockPathOf(storePath)));
}

void folderAtTheLock(const QString& storePath)
{
    ASSERT_TRUE(QDir().mkdir(lockPathOf(storePath)));
}

void othersFileAtTheLock(const QString& storePath)
{
    writeBytes(lockPathOf(storePath), QByteArray());
    ASSERT_EQ(::chown(QFile::encodeName(lockPathOf(storePath)).constData(), 65534, 65534), 0);
}

// A writer killed as it renamed its new file over the store left it, named.
void newFileOfAKilledWriter(const QString& storePath)
{
    writeBytes(folderOf(storePath) + QStringLiteral("/.clorvane.ini.~clorvane~Ab12Cd"),
               readBytes(storePath));
}

void nestedVariantEntry(const QString& storePath)
{
    appendBytes(storePath, writtenKey(Nested) + '=' + nestedLists(30000) + '\n');
}

// Enough lines of one-letter keys to pass the limit.
void tinyKeysPastTheLimit(const QString& storePath)
{
    QByteArray lines;
    lines.reserve(SettingsFile::MaxLines * 4);
    for (qsizetype n = 0; n < SettingsFile::MaxLines; ++n)
        lines += "a=\n";
    appendBytes(storePath, lines);
}

// Another running copy changes the password within the same second, to a
// verifier of the same length: a file system of one-second timestamps shows
// the store as it was, but for its contents.
void changedWithinTheSameSecond(const QString& storePath)
{
    PasswordStore first(storePath);
    ASSERT_TRUE(PasswordStore::verify(QStringLiteral("pw"), first.read(Protected).verifier));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(storePath).constData(), &before), 0);
    ASSERT_TRUE(PasswordStore(storePath).write(Protected, QStringLiteral("pw-new")).ok);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(storePath).constData(), times, 0), 0);
    ASSERT_EQ(QFileInfo(storePath).size(), before.st_size);
}

struct Hazard {
    const char* name;
    void (*make)(const QString& storePath);
    const char* password; // what the protected document then opens with
    Kind read;            // how reading its entry ends
    Kind write;           // how recording another document ends
    QString lockForm;     // for a lock refused: what the message says of it
};

void PrintTo(const Hazard& c, std::ostream* os)
{
    *os << c.name;
}

class StoreHazards : public ::testing::TestWithParam<Hazard> {
protected:
    TempDir temp;
    PasswordStore store{temp.storePath()};
};

struct Node {
    ino_t inode;
    mode_t mode;
    bool operator==(const Node&) const = default;
};

Node nodeAt(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return {info.st_ino, info.st_mode};
}

// Each row runs in a child of its own, so that a crash or a hang is the row's
// failure, not the suite's.
TEST_P(StoreHazards, AreReadAndRefusedWithoutHarm)
{
    const Hazard& c = GetParam();
    if (c.make == othersFileAtTheLock && !runningAsRoot())
        GTEST_SKIP() << "only root can give a file to another user";
    if (!ChildTest::inChildTest()) {
        const ChildTest::Run child = ChildTest::rerunCurrentTest({});
        ASSERT_TRUE(child.finished) << "the child crashed or hung:\n" << qPrintable(child.output);
        EXPECT_TRUE(child.passed) << qPrintable(child.output);
        return;
    }
    ASSERT_TRUE(store.write(Protected, QStringLiteral("pw")).ok);
    c.make(temp.storePath());
    const QByteArray before = readBytes(temp.storePath());
    const Node lockBefore = nodeAt(lockPathOf(temp.storePath()));

    const PasswordStore::Value read = store.read(Protected);
    EXPECT_EQ(read.error.kind, c.read);
    if (c.read == Kind::None) {
        EXPECT_TRUE(PasswordStore::verify(QString::fromUtf8(c.password), read.verifier));
    }

    const PasswordStore::WriteResult written = store.write(Added, QString());
    ASSERT_EQ(written.error.kind, c.write);
    const QString message = CommandMessages::storeFailure(written.error);
    if (c.write == Kind::None) {
        EXPECT_TRUE(store.read(Added).ok);
        EXPECT_TRUE(
            PasswordStore::verify(QString::fromUtf8(c.password), store.read(Protected).verifier));
        EXPECT_EQ(filesIn(folderOf(temp.storePath())), QStringList{QStringLiteral("clorvane.ini")});
        return;
    }
    EXPECT_EQ(readBytes(temp.storePath()), before);
    EXPECT_TRUE(message.contains(temp.storePath()) ||
                message.contains(lockPathOf(temp.storePath())))
        << qPrintable(message);
    if (!c.lockForm.isEmpty()) {
        EXPECT_EQ(message, Texts::StoreLockUnusable.arg(lockPathOf(temp.storePath()), c.lockForm));
        EXPECT_EQ(nodeAt(lockPathOf(temp.storePath())), lockBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreHazards,
    ::testing::Values(
        Hazard{"PipeAtTheLock", pipeAtTheLock, "pw", Kind::None, Kind::LockNotRegular,
               Texts::LockNotRegular.arg(Texts::NodePipe)},
        Hazard{"LinkToDevZeroAtTheLock", linkToZeroAtTheLock, "pw", Kind::None, Kind::LockIsLink,
               Texts::LockIsLink},
        Hazard{"LinkToAFileAtTheLock", linkToAFileAtTheLock, "pw", Kind::None, Kind::LockIsLink,
               Texts::LockIsLink},
        Hazard{"FolderAtTheLock", folderAtTheLock, "pw", Kind::None, Kind::LockNotRegular,
               Texts::LockNotRegular.arg(Texts::NodeFolder)},
        Hazard{"AnotherUsersFileAtTheLock", othersFileAtTheLock, "pw", Kind::None,
               Kind::LockNotOwned, Texts::LockNotOwned},
        Hazard{"NewFileOfAKilledWriter", newFileOfAKilledWriter, "pw", Kind::None, Kind::None, {}},
        Hazard{"NestedVariantEntry", nestedVariantEntry, "pw", Kind::None, Kind::None, {}},
        Hazard{"TinyKeysPastTheLineLimit",
               tinyKeysPastTheLimit,
               "pw",
               Kind::TooManyLines,
               Kind::TooManyLines,
               {}},
        Hazard{"ChangedWithinTheSameSecond",
               changedWithinTheSameSecond,
               "pw-new",
               Kind::None,
               Kind::None,
               {}}),
    CaseName());

// The entry no settings decoder may take apart is kept as the text it is: it
// verifies nothing, its line stays byte for byte through other writes, and the
// message points at that line.
TEST(StoreNestedVariant, IsKeptAsTextAndNamedInTheMessage)
{
    if (!ChildTest::inChildTest()) {
        const ChildTest::Run child = ChildTest::rerunCurrentTest({});
        ASSERT_TRUE(child.finished) << "the child crashed or hung:\n" << qPrintable(child.output);
        EXPECT_TRUE(child.passed) << qPrintable(child.output);
        return;
    }
    TempDir temp;
    PasswordStore store(temp.storePath());
    ASSERT_TRUE(store.write(Protected, QString()).ok);
    nestedVariantEntry(temp.storePath());
    const QByteArray line = writtenKey(Nested) + '=' + nestedLists(30000) + '\n';
    ASSERT_TRUE(store.write(Added, QString()).ok);
    EXPECT_TRUE(readBytes(temp.storePath()).contains(line));

    const PasswordStore::Value entry = store.read(Nested);
    ASSERT_TRUE(entry.ok);
    EXPECT_TRUE(entry.verifier.startsWith(QStringLiteral("@Variant(")));
    EXPECT_EQ(PasswordStore::checkable(entry.verifier), PasswordStore::Checkable::Unparseable);
    EXPECT_FALSE(PasswordStore::verify(QString(), entry.verifier));
    EXPECT_EQ(CommandMessages::uncheckablePassword(Nested, PasswordStore::Checkable::Unparseable,
                                                   temp.storePath(), entry),
              Texts::PasswordCannotBeChecked.arg(
                  Nested, Texts::VerifierUnreadable,
                  Texts::BrokenEntry.arg(QString::fromLatin1(writtenKey(Nested)),
                                         QStringLiteral("Clorvane"), temp.storePath())));
}

// At the line limit a store is still read and written.
TEST(StoreLineLimit, StoreAtTheLimitIsReadAndWritten)
{
    TempDir temp;
    PasswordStore store(temp.storePath());
    ASSERT_TRUE(store.write(Protected, QString()).ok);
    QByteArray lines;
    const qsizetype present = SettingsFile::MaxLines - 2; // the section and the entry
    for (qsizetype n = 0; n < present - 1; ++n)
        lines += "a=\n";
    appendBytes(temp.storePath(), lines);
    ASSERT_TRUE(store.read(Protected).ok);
    // The added entry makes the limit.
    EXPECT_TRUE(store.write(Added, QString()).ok);
    EXPECT_TRUE(store.read(Added).ok);
    EXPECT_EQ(store.write(QStringLiteral("/docs/c.sec"), QString()).error.kind, Kind::TooManyLines);
}

} // namespace
