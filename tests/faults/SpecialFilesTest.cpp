// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "FileBytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

// Charger, Ouvrir and Enregistrer on what is not a document: a named pipe, a
// device node, a file larger than the editor holds or than memory can give.
// Each gets a French message naming it; nothing blocks, nothing aborts, and no
// node is ever replaced by a file.
namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

mode_t typeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(encoded(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

QString sparseFile(const QString& path, qint64 size)
{
    const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << strerror(errno);
    ::close(fd);
    return path;
}

class SpecialFiles : public CommandsFixture {
protected:
    // A document loaded through Charger, which enables Enregistrer.
    QString loadDocument()
    {
        const QString doc = path(QStringLiteral("lettre.sec"));
        writeSecured(doc, "texte du document");
        window.comm.choose(doc);
        commands.load();
        EXPECT_EQ(window.title(), doc);
        EXPECT_TRUE(window.saveEnabled);
        return doc;
    }
};

TEST_F(SpecialFiles, OpeningAPipeReturnsAtOnceAndSavingNeverReplacesIt)
{
    const QString doc = loadDocument();
    const QString pipe = path(QStringLiteral("tube.txt"));
    ASSERT_EQ(::mkfifo(encoded(pipe).constData(), 0666), 0);
    // Releases a reader blocked on the pipe, so that the test fails, not hangs.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int tenth = 0; !done; ++tenth) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const int fd =
                tenth < 50 ? -1 : ::open(encoded(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });

    QElapsedTimer timer;
    timer.start();
    window.comm.choose(pipe);
    dialogs.message(CommandTexts::NotRegularRead.arg(pipe, CommandTexts::NodePipe));
    commands.open();
    const qint64 elapsed = timer.elapsed();
    done = true;
    watchdog.join();

    EXPECT_LT(elapsed, 3000) << "Ouvrir waited on the pipe";
    EXPECT_EQ(window.title(), doc);
    EXPECT_EQ(window.text, QStringLiteral("texte du document"));

    // A title naming the pipe (typed in the panel, or left by an older Ouvrir).
    window.setTitle(pipe);
    dialogs.message(CommandTexts::NotRegularWrite.arg(pipe, CommandTexts::NodePipe));
    commands.save();
    EXPECT_EQ(typeOf(pipe), mode_t(S_IFIFO));

    window.comm.choose(pipe);
    dialogs.message(CommandTexts::NotRegularRead.arg(pipe, CommandTexts::NodePipe));
    commands.load();
    EXPECT_EQ(window.title(), QStringLiteral("Clorvane"));
}

TEST_F(SpecialFiles, SavingOverADeviceNodeLeavesTheDevice)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "making a device node needs root";
    loadDocument();
    // The null device again, under a name of the test's own.
    const QString device = path(QStringLiteral("null"));
    ASSERT_EQ(::mknod(encoded(device).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);

    window.comm.choose(device);
    dialogs.message(CommandTexts::NotRegularRead.arg(device, CommandTexts::NodeDevice));
    commands.open();
    window.setTitle(device);
    window.text = QStringLiteral("nouveau texte");
    dialogs.message(CommandTexts::NotRegularWrite.arg(device, CommandTexts::NodeDevice));
    commands.save();

    struct stat info {};
    ASSERT_EQ(::lstat(encoded(device).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node was replaced";
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
    EXPECT_EQ(window.text, QStringLiteral("nouveau texte"));
}

TEST_F(SpecialFiles, AFileTooLargeForTheEditorIsRefusedWithItsSize)
{
    loadDocument();
    const QString huge = sparseFile(path(QStringLiteral("immense.txt")), qint64(1) << 40);
    window.comm.choose(huge);
    dialogs.message(
        CommandTexts::TooLarge.arg(huge, QStringLiteral("1048576"), QStringLiteral("1024")));
    commands.open();
    EXPECT_EQ(window.text, QStringLiteral("texte du document"));
}

// Less memory than the file needs: the child limits its own address space to
// a little more than it uses, then opens a file larger than that margin.
TEST_F(SpecialFiles, AFileLargerThanTheMemoryLeftIsRefusedWithoutAnAbort)
{
    if (!ChildTest::inChildTest()) {
        // Under AddressSanitizer an allocation that fails must fail, not abort.
        QProcessEnvironment parameters;
        QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
        sanitizer += QLatin1String(sanitizer.isEmpty() ? "" : ":") +
                     QStringLiteral("allocator_may_return_null=1");
        parameters.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
        const ChildTest::Run run = ChildTest::rerunCurrentTest({}, parameters);
        EXPECT_TRUE(run.passed) << qPrintable(run.output);
        return;
    }
    loadDocument();
    const QString big = sparseFile(path(QStringLiteral("gros.txt")), qint64(768) << 20);

    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("VmSize:\\s*(\\d+)"))
                                             .match(QString::fromLatin1(status.readAll()));
    ASSERT_TRUE(size.hasMatch());
    const rlim_t limit = (size.captured(1).toULongLong() << 10) + (rlim_t(256) << 20);
    const rlimit addressSpace{limit, limit};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &addressSpace), 0);

    window.comm.choose(big);
    dialogs.message(CommandTexts::OutOfMemory.arg(big, QStringLiteral("768")));
    commands.open();
    EXPECT_EQ(window.text, QStringLiteral("texte du document"));
}

} // namespace
