// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "PasswordStore.h"
#include "SettingsFile.h"
#include "TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

// What other users, other programs and killed writers can leave in and beside
// a store that holds one password: each row puts one thing there, then reads
// that password and records another document. A read never crashes and a
// write never hangs; what cannot be used is refused with a message saying
// what it is, and the store stays as it was.
namespace {

using Kind = FileError::Kind;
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

// The store is a link to a file on a disk that is not there (unplugged, or
// not mounted yet).
void linkToAMissingDisk(const QString& storePath)
{
    const QString missing =
        folderOf(folderOf(storePath)) + QStringLiteral("/media/usb/clorvane.ini");
    ASSERT_TRUE(QFile::remove(storePath));
    ASSERT_TRUE(QFile::link(missing, storePath));
}

// The store's folder is such a link.
void folderLinkToAMissingDisk(const QString& storePath)
{
    const QString folder = folderOf(storePath);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(folderOf(folder) + QStringLiteral("/media/usb/Clorvane"), folder));
}

// The store is a link to a link to the first.
void linkLoop(const QString& storePath)
{
    const QString other = folderOf(storePath) + QStringLiteral("/autre.ini");
    ASSERT_TRUE(QFile::remove(storePath));
    ASSERT_TRUE(QFile::link(other, storePath));
    ASSERT_TRUE(QFile::link(storePath, other));
}

// The entry's key with each "%" of the path spelled as Qt's reader also reads
// it: its number with a space, a sign or "0x" before it.
void keysSpelledOtherwise(const QString& storePath)
{
    QByteArray text = readBytes(storePath);
    const QByteArray key = writtenKey(Protected);
    const char* spellings[] = {"%U0x25", "%U 025", "%U+025", "% 25"};
    QByteArray spelled;
    int n = 0;
    for (qsizetype at = 0; at < key.size();) {
        if (key.sliced(at).startsWith("%25")) {
            spelled += spellings[n++ % 4];
            at += 3;
        } else {
            spelled += key[at++];
        }
    }
    ASSERT_TRUE(text.contains(key + '='));
    writeBytes(storePath, text.replace(key + '=', spelled + '='));
}

// A store of another program's, or edited by hand, with no section of ours,
// whose last line carries on into what would follow it.
void noSectionEndingInABackslash(const QString& storePath)
{
    writeBytes(storePath, "[Autre]\nk=a\\");
}

void noSectionEndingInAnOpenQuote(const QString& storePath)
{
    writeBytes(storePath, "j=1\n[Autre]\nk=\"ouvert");
}

void hashCommentLine(const QString& storePath)
{
    appendBytes(storePath, "# noté à la main\n");
}

void headingNotClosed(const QString& storePath)
{
    appendBytes(storePath, "\n[Autre\nk=1\n");
}

void byteOrderMark(const QString& storePath)
{
    writeBytes(storePath, "\xEF\xBB\xBF" + readBytes(storePath));
}

// No store, no folder for it, not even the folder above it (~/.config), and
// a umask that takes nothing away.
void noConfigFolderUnderAnOpenUmask(const QString& storePath)
{
    ASSERT_TRUE(QDir(folderOf(folderOf(storePath))).removeRecursively());
    ::umask(0);
}

void folderAndParentAreOwnerOnly(const QString& storePath)
{
    EXPECT_EQ(modeOf(folderOf(storePath)), 0700u);
    EXPECT_EQ(modeOf(folderOf(folderOf(storePath))), 0700u);
}

// A link is refused as it stands: it is neither replaced nor followed to make
// what it leads to.
void linkLeftAsItWas(const QString& storePath)
{
    EXPECT_TRUE(QFileInfo(storePath).isSymLink() || QFileInfo(folderOf(storePath)).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folderOf(folderOf(storePath)) + QStringLiteral("/media")));
}

struct Hazard {
    const char* name;
    void (*make)(const QString& storePath);
    // What the protected document then opens with; nullptr: it has no entry.
    const char* password;
    std::optional<Kind> read;  // how reading its entry fails, if it does
    std::optional<Kind> write; // how recording another document fails, if it does
    QString lockForm;          // for a lock refused: what the message says of it
    // What the message of a failed read or write says beyond the store's path.
    QString said = {};
    // What must hold once the row is done.
    void (*check)(const QString& storePath) = nullptr;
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
    const Node storeBefore = nodeAt(temp.storePath());
    const auto saysWhatIsWrong = [&](const FileError& error) {
        const QString message = CommandMessages::storeFailure(error);
        EXPECT_TRUE(message.contains(temp.storePath()) ||
                    message.contains(lockPathOf(temp.storePath())))
            << qPrintable(message);
        EXPECT_TRUE(message.contains(c.said)) << qPrintable(message);
        return message;
    };

    const PasswordStore::Value read = store.read(Protected);
    EXPECT_EQ(read.ok ? std::nullopt : std::optional(read.error.kind), c.read);
    if (!c.read) {
        EXPECT_TRUE(c.password ? PasswordStore::verify(QString::fromUtf8(c.password), read.verifier)
                               : read.verifier.isEmpty());
    } else {
        saysWhatIsWrong(read.error);
    }

    const WriteResult written = store.write(Added, QStringLiteral("ajout"));
    ASSERT_EQ(written.ok ? std::nullopt : std::optional(written.error.kind), c.write)
        << qPrintable(CommandMessages::storeFailure(written.error));
    if (!c.write) {
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("ajout"), store.read(Added).verifier));
        const PasswordStore::Value again = store.read(Protected);
        EXPECT_TRUE(c.password
                        ? PasswordStore::verify(QString::fromUtf8(c.password), again.verifier)
                        : again.verifier.isEmpty());
        EXPECT_EQ(filesIn(folderOf(temp.storePath())), QStringList{QStringLiteral("clorvane.ini")});
    } else {
        const QString message = saysWhatIsWrong(written.error);
        EXPECT_EQ(readBytes(temp.storePath()), before);
        EXPECT_EQ(nodeAt(temp.storePath()), storeBefore);
        if (!c.lockForm.isEmpty()) {
            EXPECT_EQ(message,
                      Texts::StoreLockUnusable.arg(lockPathOf(temp.storePath()), c.lockForm));
            EXPECT_EQ(nodeAt(lockPathOf(temp.storePath())), lockBefore);
        }
    }
    if (c.check)
        c.check(temp.storePath());
}

const QString MissingDisk = QStringLiteral("/media/usb/");

const Hazard Hazards[] = {
    {"PipeAtTheLock", pipeAtTheLock, "pw", std::nullopt, Kind::LockNotRegular,
     Texts::LockNotRegular.arg(Texts::NodePipe)},
    {"LinkToDevZeroAtTheLock", linkToZeroAtTheLock, "pw", std::nullopt, Kind::LockIsLink,
     Texts::LockIsLink},
    {"LinkToAFileAtTheLock", linkToAFileAtTheLock, "pw", std::nullopt, Kind::LockIsLink,
     Texts::LockIsLink},
    {"FolderAtTheLock", folderAtTheLock, "pw", std::nullopt, Kind::LockNotRegular,
     Texts::LockNotRegular.arg(Texts::NodeFolder)},
    {"AnotherUsersFileAtTheLock", othersFileAtTheLock, "pw", std::nullopt, Kind::LockNotOwned,
     Texts::LockNotOwned},
    {"NewFileOfAKilledWriter", newFileOfAKilledWriter, "pw", std::nullopt, std::nullopt, {}},
    {"NestedVariantEntry", nestedVariantEntry, "pw", std::nullopt, std::nullopt, {}},
    {"TinyKeysPastTheLineLimit",
     tinyKeysPastTheLimit,
     "pw",
     Kind::TooManyLines,
     Kind::TooManyLines,
     {}},
    {"ChangedWithinTheSameSecond",
     changedWithinTheSameSecond,
     "pw-new",
     std::nullopt,
     std::nullopt,
     {}},
    {"LinkToAMissingDisk",
     linkToAMissingDisk,
     nullptr,
     Kind::BrokenLink,
     Kind::BrokenLink,
     {},
     MissingDisk + QStringLiteral("clorvane.ini"),
     linkLeftAsItWas},
    {"FolderLinkToAMissingDisk",
     folderLinkToAMissingDisk,
     nullptr,
     Kind::BrokenLink,
     Kind::BrokenLink,
     {},
     MissingDisk + QStringLiteral("Clorvane"),
     linkLeftAsItWas},
    {"LinkLoop",
     linkLoop,
     nullptr,
     Kind::BrokenLink,
     Kind::BrokenLink,
     {},
     QStringLiteral("de lien en lien"),
     linkLeftAsItWas},
    {"KeysSpelledOtherwise", keysSpelledOtherwise, "pw", std::nullopt, std::nullopt, {}},
    {"NoSectionEndingInABackslash",
     noSectionEndingInABackslash,
     nullptr,
     std::nullopt,
     std::nullopt,
     {}},
    {"NoSectionEndingInAnOpenQuote",
     noSectionEndingInAnOpenQuote,
     nullptr,
     std::nullopt,
     std::nullopt,
     {}},
    {"HashCommentLine",
     hashCommentLine,
     nullptr,
     Kind::Unparseable,
     Kind::Unparseable,
     {},
     QStringLiteral("sa ligne 3 ") + Texts::LineWithoutEquals},
    {"HeadingNotClosed",
     headingNotClosed,
     nullptr,
     Kind::Unparseable,
     Kind::Unparseable,
     {},
     QStringLiteral("sa ligne 4 ") + Texts::HeadingNotClosed},
    {"ByteOrderMark", byteOrderMark, "pw", std::nullopt, std::nullopt, {}},
    {"NoConfigFolderUnderAnOpenUmask",
     noConfigFolderUnderAnOpenUmask,
     nullptr,
     std::nullopt,
     std::nullopt,
     {},
     {},
     folderAndParentAreOwnerOnly},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoreHazards, ::testing::ValuesIn(Hazards), CaseName());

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

// A read of the store opens its path once and takes its status once, whatever
// else it looks at: the calls that name the store, as a tracer sees them.
TEST(StoreRead, OpensTheStoreOnceAndJudgesItOnce)
{
    TempDir temp;
    PasswordStore store(temp.storePath());
    ASSERT_TRUE(store.write(Protected, QStringLiteral("pw")).ok);
    const QString log = temp.file(QStringLiteral("trace"));
    QProcess reading;
    reading.start(QStringLiteral("strace"),
                  {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"), log,
                   QStringLiteral("-e"), QStringLiteral("trace=%file,desc"),
                   QStringLiteral(FAULT_HELPER), QStringLiteral("store-read"), temp.storePath(),
                   Protected});
    ASSERT_TRUE(reading.waitForFinished(30000));
    ASSERT_EQ(reading.readAllStandardOutput(), QByteArray("entry\n"));
    QStringList opens;
    QStringList status;
    for (const QByteArray& line : readBytes(log).split('\n')) {
        const QString call = QString::fromUtf8(line).section(u'(', 0, 0).section(u' ', -1);
        const bool byName = line.contains('"' + QFile::encodeName(temp.storePath()) + '"');
        const bool byDescriptor = line.contains('<' + QFile::encodeName(temp.storePath()) + '>');
        if (byName && call.startsWith(QStringLiteral("open")))
            opens << QString::fromUtf8(line);
        else if ((byName || byDescriptor) && call.contains(QStringLiteral("stat")))
            status << QString::fromUtf8(line);
    }
    EXPECT_EQ(opens.size(), 1) << qPrintable(opens.join(u'\n'));
    EXPECT_EQ(status.size(), 1) << qPrintable(status.join(u'\n'));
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
