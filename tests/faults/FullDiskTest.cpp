// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "FaultTexts.h"
#include "FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <sys/statvfs.h>
#include <unistd.h>

// Saves onto a file system that has no room left: a small tmpfs mounted in a
// private mount namespace, so that nothing outside this test's child process
// sees it or can fill it.
namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

const char* const MountEnv = "CLORVANE_FULL_DISK";

// The command that runs `script` (with `mountPoint` as $0) in a private mount
// namespace. Root makes one directly; anyone else first makes a user namespace,
// in which they are root and may mount a tmpfs.
QStringList inPrivateNamespace(const QString& script, const QString& mountPoint)
{
    QStringList command{QStringLiteral("unshare")};
    if (!runningAsRoot())
        command << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    command << QStringLiteral("--mount") << QStringLiteral("--") << QStringLiteral("sh")
            << QStringLiteral("-c") << script << mountPoint;
    return command;
}

const QString MountSmallFileSystem =
    QStringLiteral("mount -t tmpfs -o size=1m,mode=0700 clorvane-full \"$0\"");

// In the parent, runs the current test again in a child that has a 1 MiB tmpfs
// mounted on an empty folder, and reports the child's result; `handled` is
// then true. Where no such namespace can be made (no right to unshare, or a
// root that is not a mount point) the test is skipped with the reason. In the
// child, `handled` is false and the test body runs.
void runOnSmallFileSystem(bool* handled)
{
    *handled = !ChildTest::inChildTest();
    if (!*handled)
        return;
    TempDir mountPoint;
    const QStringList probe = inPrivateNamespace(MountSmallFileSystem, mountPoint.path());
    QProcess tried;
    tried.setProcessChannelMode(QProcess::MergedChannels);
    tried.start(probe.first(), probe.mid(1));
    const bool made = tried.waitForFinished(30000) && tried.exitStatus() == QProcess::NormalExit &&
                      tried.exitCode() == 0;
    if (!made) {
        const QString said = QString::fromLocal8Bit(tried.readAll()).trimmed();
        GTEST_SKIP() << "no private mount namespace with a small file system can be made here ("
                     << qPrintable(probe.join(QLatin1Char(' ')))
                     << "): " << qPrintable(said.isEmpty() ? tried.errorString() : said);
    }
    QProcessEnvironment parameters;
    parameters.insert(QString::fromLatin1(MountEnv), mountPoint.path());
    const ChildTest::Run run = ChildTest::rerunCurrentTest(
        inPrivateNamespace(MountSmallFileSystem + QStringLiteral(" && exec \"$@\""),
                           mountPoint.path()),
        parameters);
    EXPECT_TRUE(run.passed) << qPrintable(run.output);
}

qint64 freeBytes(const QString& folder)
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

// Fills the file system of `folder` until at most `leave` bytes are free.
void fill(const QString& folder, qint64 leave)
{
    const QByteArray filler = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    while (freeBytes(folder) > leave)
        if (::write(fd, block.constData(), static_cast<size_t>(block.size())) <= 0)
            break;
    ::close(fd);
    ASSERT_LE(freeBytes(folder), leave);
}

class FullDisk : public CommandsFixture {
protected:
    QString mounted() const { return ChildTest::parameter(MountEnv); }
};

TEST_F(FullDisk, SaveFailsWithAFrenchMessageAndThePreviousDocumentStaysWhole)
{
    bool handled = false;
    runOnSmallFileSystem(&handled);
    if (handled)
        return;
    ASSERT_GT(freeBytes(mounted()), 0);
    ASSERT_LT(freeBytes(mounted()), 2 << 20) << "the small file system is not mounted";

    const QString folder = mounted() + QStringLiteral("/docs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString doc = folder + QStringLiteral("/lettre.sec");
    const QByteArray previous = securedBytes(FaultTexts::documentText(64 << 10, 'p'));
    // Room for part of the new document, or none at all; a small document goes
    // out in one write only when the file is committed, a document of several
    // chunks fails while the rest of its text is still being read.
    struct Case {
        qint64 leave;
        qint64 size;
    };
    for (const Case& c : {Case{128 << 10, 512 << 10}, Case{0, 512 << 10}, Case{4 << 10, 12 << 10},
                          Case{0, 100}, Case{128 << 10, 6 << 20}}) {
        SCOPED_TRACE(testing::Message() << c.leave << " bytes free for " << c.size);
        writeBytes(doc, previous);
        fill(mounted(), c.leave);
        const QString edited =
            DocumentCodePage::toEditorText(FaultTexts::documentText(c.size, 'n'));
        window.setTitle(doc);
        window.text = edited;
        dialogs.messageContaining(
            QStringLiteral("Impossible d'enregistrer le document « %1 »").arg(doc));

        commands.save();

        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_TRUE(dialogs.shown.last().contains(QStringLiteral("No space left on device")))
            << qPrintable(dialogs.shown.last());
        EXPECT_EQ(readBytes(doc), previous);
        EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("lettre.sec")});
        EXPECT_EQ(window.title(), doc);
        EXPECT_EQ(window.text, edited) << "the unsaved text must stay in the editor";
        QFile::remove(mounted() + QStringLiteral("/filler"));
    }
}

// Whatever room is left, a store write either records the entry with every
// earlier one or fails and leaves the file as it was; the sizes cross the
// point where a buffered writer would stop buffering.
TEST_F(FullDisk, StoreWriteRecordsEverythingOrLeavesTheStoreAsItWas)
{
    bool handled = false;
    runOnSmallFileSystem(&handled);
    if (handled)
        return;
    for (const int entries : {20, 700}) {
        SCOPED_TRACE(testing::Message() << entries << " entries");
        const QString storePath =
            mounted() + QStringLiteral("/config%1/Clorvane/clorvane.ini").arg(entries);
        QStringList docs;
        {
            QSettings ini(storePath, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Clorvane"));
            for (int n = 0; n < entries; ++n) {
                docs << QStringLiteral("/docs/ouvert %1.sec").arg(n);
                ini.setValue(PasswordStore::encodeKey(docs.last()), QString());
            }
        }
        PasswordStore full(storePath);
        ASSERT_TRUE(full.write(QStringLiteral("/docs/ancien.sec"), QStringLiteral("ancien")).ok);
        const QString verifier = full.read(QStringLiteral("/docs/ancien.sec")).verifier;
        int failed = 0;
        int recorded = 0;
        for (qint64 leave = 0; leave <= 96 << 10; leave += 4 << 10) {
            SCOPED_TRACE(testing::Message() << leave << " bytes free");
            const QByteArray before = readBytes(storePath);
            fill(mounted(), leave);
            const QString added = QStringLiteral("/docs/nouveau %1.sec").arg(leave);
            const WriteResult written = full.write(added, QString());
            QFile::remove(mounted() + QStringLiteral("/filler"));
            EXPECT_EQ(filesIn(QFileInfo(storePath).absolutePath()),
                      QStringList{QStringLiteral("clorvane.ini")})
                << "nothing half-written may stay beside the store";
            if (!written.ok) {
                ++failed;
                EXPECT_EQ(written.error.path, storePath);
                ASSERT_EQ(readBytes(storePath), before);
                continue;
            }
            ++recorded;
            docs << added;
            QSettings ini(storePath, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Clorvane"));
            for (const QString& doc : docs)
                ASSERT_TRUE(ini.contains(PasswordStore::encodeKey(doc))) << qPrintable(doc);
            ASSERT_EQ(full.read(QStringLiteral("/docs/ancien.sec")).verifier, verifier);
        }
        EXPECT_GT(failed, 0);
        EXPECT_GT(recorded, 0);
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("ancien"), verifier));
    }
}

TEST_F(FullDisk, PasswordThatCannotBeRecordedIsReportedAndTheStoreStaysWhole)
{
    bool handled = false;
    runOnSmallFileSystem(&handled);
    if (handled)
        return;
    store = PasswordStore(mounted() + QStringLiteral("/config/Clorvane/clorvane.ini"));
    ASSERT_TRUE(store.write(QStringLiteral("/docs/ancien.sec"), QStringLiteral("ancien")).ok);
    const QByteArray before = readBytes(store.filePath());
    fill(mounted(), 0);

    // The document itself lands on a disk with room, its password does not.
    window.directory = temp.path();
    window.name = QStringLiteral("lettre");
    window.text = QStringLiteral("Chère amie");
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("neuf"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("neuf"))
        .messageContaining(QStringLiteral("n'est pas protégé"));
    panel.panelSave();

    EXPECT_EQ(readBytes(path(QStringLiteral("lettre.sec"))), securedBytes("Ch\xE8re amie"));
    EXPECT_TRUE(state.NewPass.isEmpty());
    EXPECT_EQ(readBytes(store.filePath()), before);
    QFile::remove(mounted() + QStringLiteral("/filler"));
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("ancien"),
                                      store.read(QStringLiteral("/docs/ancien.sec")).verifier));
}

} // namespace
