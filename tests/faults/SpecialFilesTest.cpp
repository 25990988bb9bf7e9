// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "FileBytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Charger, Ouvrir and Enregistrer on what is not a document: a named pipe, a
// device node, a file larger than the editor holds or than memory can give, and
// an editor text whose bytes memory cannot give. Each gets a French message
// naming it; nothing blocks, nothing aborts, and no node is ever replaced by a
// file.
namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

mode_t typeOf(const QString& path)
{
    struct stat info = {};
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

    struct stat info = {};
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

constexpr qint64 MiB = qint64(1) << 20;

// What a child under a memory limit may map beyond what it has: a document of
// 160 MiB fits in it, but not the editor text made of it, which takes twice as
// much.
constexpr rlim_t MemoryMargin = rlim_t(256) << 20;
constexpr qint64 FitsOnlyAsBytes = 160 * MiB;

// Runs the current test again in a child where a failed allocation fails
// instead of aborting, under AddressSanitizer too, and returns that run; in
// the child itself returns nothing, and the caller runs the test body.
std::optional<ChildTest::Run> rerunWhereMemoryCanRunOut()
{
    if (ChildTest::inChildTest())
        return std::nullopt;
    QProcessEnvironment parameters;
    QString sanitizer = qEnvironmentVariable("ASAN_OPTIONS");
    // AddressSanitizer keeps freed memory aside for a while (256 MiB by
    // default), which a run under a limit of address space would count as the
    // program's own: a save made of many small buffers would seem to want it.
    sanitizer += QLatin1String(sanitizer.isEmpty() ? "" : ":") +
                 QStringLiteral("allocator_may_return_null=1:quarantine_size_mb=16");
    parameters.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer);
    return ChildTest::rerunCurrentTest({}, parameters);
}

// Limits the process's address space to what it maps now plus `margin`.
void leaveAddressSpace(rlim_t margin)
{
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("VmSize:\\s*(\\d+)"))
                                             .match(QString::fromLatin1(status.readAll()));
    ASSERT_TRUE(size.hasMatch());
    const rlim_t limit = (size.captured(1).toULongLong() << 10) + margin;
    const rlimit addressSpace{limit, limit};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &addressSpace), 0) << strerror(errno);
}

// Less memory than the file needs: the child limits its own address space to
// a little more than it uses, then opens a file larger than that margin.
TEST_F(SpecialFiles, AFileLargerThanTheMemoryLeftIsRefusedWithoutAnAbort)
{
    if (const std::optional<ChildTest::Run> run = rerunWhereMemoryCanRunOut()) {
        EXPECT_TRUE(run->passed) << qPrintable(run->output);
        return;
    }
    loadDocument();
    const QString big = sparseFile(path(QStringLiteral("gros.txt")), 768 * MiB);
    ASSERT_NO_FATAL_FAILURE(leaveAddressSpace(MemoryMargin));

    window.comm.choose(big);
    dialogs.message(CommandTexts::OutOfMemory.arg(big, QStringLiteral("768")));
    commands.open();
    EXPECT_EQ(window.text, QStringLiteral("texte du document"));
}

// A file whose bytes fit in the memory left but whose editor text does not.
struct NotShownCase {
    const char* name;
    bool load; // Charger, or else Ouvrir
    bool withPassword;
};

void PrintTo(const NotShownCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotShownForMemory : public SpecialFiles,
                          public ::testing::WithParamInterface<NotShownCase> {};

TEST_P(NotShownForMemory, TheWindowAndTheDocumentStateStayAsTheyWere)
{
    if (const std::optional<ChildTest::Run> run = rerunWhereMemoryCanRunOut()) {
        EXPECT_TRUE(run->passed) << qPrintable(run->output);
        return;
    }
    const NotShownCase& c = GetParam();
    const QString doc = loadDocument();
    const QString big =
        sparseFile(path(QLatin1String(c.load ? "gros.sec" : "gros.txt")), FitsOnlyAsBytes);
    const QString password = QStringLiteral("sésame");
    if (c.withPassword)
        protect(big, password);
    ASSERT_NO_FATAL_FAILURE(leaveAddressSpace(MemoryMargin));

    window.comm.choose(big);
    if (c.withPassword)
        dialogs.message(CommandTexts::DocumentHasPassword)
            .type(CommandTexts::AskPassword, password);
    dialogs.message(CommandTexts::NotShownForMemory.arg(big, QStringLiteral("160")));
    if (c.load)
        commands.load();
    else
        commands.open();

    EXPECT_EQ(window.text, QStringLiteral("texte du document"));
    EXPECT_EQ(window.textSets, 1);
    // As after a read that failed: Charger names no document, Ouvrir keeps the title.
    EXPECT_EQ(window.title(), c.load ? CommandTexts::ApplicationTitle : doc);
    EXPECT_EQ(state.DocPath, doc);
    EXPECT_EQ(state.PassWord, QString());
    EXPECT_EQ(state.LineEndPath, doc);
    EXPECT_EQ(state.LineEnd, QByteArray("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Readers, NotShownForMemory,
                         ::testing::ValuesIn(std::vector<NotShownCase>{
                             {"Open", false, false},
                             {"OpenWithPassword", false, true},
                             {"Load", true, false},
                             {"LoadWithPassword", true, true},
                         }),
                         CaseName());

// An editor text that the memory left could not hold twice over, nor its
// document bytes once: the save takes it a piece at a time and needs neither.
struct SavedCase {
    const char* name;
    enum class Way { Save, Panel, PanelWithPassword } way;
    const char* panelName; // the panel's file name; "lettre" is the loaded document
};

void PrintTo(const SavedCase& c, std::ostream* out)
{
    *out << c.name;
}

class SavedWithinMemory : public SpecialFiles, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedWithinMemory, ATextTooLargeToCopyIsWrittenAPieceAtATime)
{
    if (const std::optional<ChildTest::Run> run = rerunWhereMemoryCanRunOut()) {
        EXPECT_TRUE(run->passed) << qPrintable(run->output);
        return;
    }
    using Way = SavedCase::Way;
    const SavedCase& c = GetParam();
    const QString doc = loadDocument();
    window.directory = temp.path();
    window.name = QString::fromLatin1(c.panelName);
    const QString target = c.way == Way::Save ? doc : path(window.name + QStringLiteral(".sec"));

    // An editor text of 320 Mi characters on pages of zeros: 640 MiB of address
    // space but no memory, and its bytes would need at least half of that more.
    const qsizetype characters = qsizetype(320) << 20;
    const size_t mapped = size_t(characters) * sizeof(QChar);
    void* zeros =
        ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED) << strerror(errno);
    const auto unmap = qScopeGuard([&] {
        window.text.clear();
        ::munmap(zeros, mapped);
    });
    window.text = QString::fromRawData(static_cast<const QChar*>(zeros), characters);
    window.pieceSize = 1 << 20;
    const QString password = QStringLiteral("sésame");
    ASSERT_NO_FATAL_FAILURE(leaveAddressSpace(MemoryMargin));

    if (c.way == Way::Panel)
        dialogs.message(CommandTexts::AskPutPassword, UserDialogs::Answer::No);
    if (c.way == Way::PanelWithPassword)
        dialogs.message(CommandTexts::AskPutPassword, UserDialogs::Answer::Yes)
            .type(CommandTexts::AskNewPassword, password)
            .type(CommandTexts::ConfirmNewPassword, password);
    if (c.way == Way::Save)
        commands.save();
    else
        panel.panelSave();

    EXPECT_EQ(window.savedTexts, 1);
    EXPECT_EQ(QFileInfo(target).size(), characters + 2);
    // Its start and its end, as the whole text scrambled would give them.
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const qint64 sample = 3 * Module1::P;
    EXPECT_EQ(written.read(sample), Module1::CryptText(QByteArray(sample, '\0')));
    ASSERT_TRUE(written.seek(characters - 1));
    EXPECT_EQ(written.read(3), QByteArray(1, char(Module1::padByte(characters - 1))) + "\r\n");
    EXPECT_EQ(window.text.constData(), static_cast<const QChar*>(zeros));
    EXPECT_EQ(window.textSets, 1);
    EXPECT_EQ(window.title(), c.way == Way::PanelWithPassword ? target : doc);
    const PasswordStore::Value entry = store.read(target);
    EXPECT_TRUE(entry.ok);
    EXPECT_EQ(entry.verifier.isEmpty(), c.way != Way::PanelWithPassword);
}

INSTANTIATE_TEST_SUITE_P(
    Savers, SavedWithinMemory,
    ::testing::ValuesIn(std::vector<SavedCase>{
        {"Save", SavedCase::Way::Save, ""},
        {"PanelOverTheFile", SavedCase::Way::Panel, "lettre"},
        {"PanelWithPasswordOverTheFile", SavedCase::Way::PanelWithPassword, "lettre"},
        {"PanelToANewFile", SavedCase::Way::Panel, "autre"},
        {"PanelWithPasswordToANewFile", SavedCase::Way::PanelWithPassword, "autre"},
    }),
    CaseName());

} // namespace
