// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "DocumentFiles.h"
#include "RegularFile.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Paths that name something other than a regular file, and files too large to
// hold: nothing is read from them, nothing written to them, nothing replaced,
// and none of it blocks or aborts.
namespace {

using Reader = ReadResult (*)(const QString&);

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

struct NodeCase {
    const char* name;
    FileError::Node node;
    // Makes the node at `path` in the test's folder, or names a system one;
    // returns the path to use, empty to skip the case.
    QString (*make)(const QString& path);
};

void PrintTo(const NodeCase& c, std::ostream* os)
{
    *os << c.name;
}

QString makePipe(const QString& path)
{
    return ::mkfifo(encoded(path).constData(), 0666) == 0 ? path : QString();
}

// Nodes made in the test's own folder: reads and writes are tried on them.
const NodeCase MadeNodes[] = {
    {"Pipe", FileError::Node::Pipe, makePipe},
    {"LinkToAPipe", FileError::Node::Pipe,
     [](const QString& path) {
         const QString pipe = makePipe(path + QStringLiteral(".tube"));
         return QFile::link(pipe, path) ? path : QString();
     }},
    {"Socket", FileError::Node::Socket,
     [](const QString& path) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = encoded(path);
         if (fd < 0 || name.size() >= qsizetype(sizeof address.sun_path))
             return QString();
         memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);
         return bound ? path : QString();
     }},
    {"Folder", FileError::Node::Folder,
     [](const QString& path) { return QDir().mkdir(path) ? path : QString(); }},
    // A node of the null device made here, so that a write that replaced it
    // would harm nothing; only root may make one.
    {"DeviceNode", FileError::Node::Device,
     [](const QString& path) {
         return ::mknod(encoded(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path
                                                                                       : QString();
     }},
};

// The system's own endless devices: only read, since a write that went wrong
// would replace them.
const NodeCase SystemNodes[] = {
    {"DevZero", FileError::Node::Device,
     [](const QString&) { return QStringLiteral("/dev/zero"); }},
    {"DevUrandom", FileError::Node::Device,
     [](const QString&) { return QStringLiteral("/dev/urandom"); }},
};

struct NodeIdentity {
    mode_t type = 0;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t represented = 0;
    bool operator==(const NodeIdentity&) const = default;
};

NodeIdentity identify(const QString& path, bool followLink)
{
    struct stat info = {};
    const int got = followLink ? ::stat(encoded(path).constData(), &info)
                               : ::lstat(encoded(path).constData(), &info);
    if (got != 0)
        return {};
    return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_dev, info.st_ino, info.st_rdev};
}

// After a while, opens a pipe for writing and closes it again, over and over,
// so that a reader blocked on it comes back and the test fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& path)
        : m_path(encoded(path))
        , m_thread([this] {
            for (int tenth = 0; !m_done; ++tenth) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                const int fd = tenth < 50 ? -1 : ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        })
    {
    }
    ~PipeWatchdog()
    {
        m_done = true;
        m_thread.join();
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

class NotARegularFile : public ::testing::TestWithParam<NodeCase> {
protected:
    void SetUp() override
    {
        m_path = GetParam().make(m_dir.file(QStringLiteral("noeud.sec")));
        if (m_path.isEmpty())
            GTEST_SKIP() << "this node cannot be made here";
    }
    QStringList folderEntries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    TempDir m_dir;
    QString m_path;
};

TEST_P(NotARegularFile, IsNotReadAndReadingDoesNotBlock)
{
    const PipeWatchdog watchdog(m_path);
    for (Reader read :
         {Reader(&DocumentFiles::readPlainDocument), Reader(&DocumentFiles::readSecuredDocument)}) {
        QElapsedTimer timer;
        timer.start();
        const ReadResult result = read(m_path);
        EXPECT_LT(timer.elapsed(), 3000) << "the read waited on the node";
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.kind, FileError::Kind::NotRegular);
        EXPECT_EQ(result.error.node, GetParam().node);
        EXPECT_EQ(result.error.path, m_path);
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

class NotARegularFileWritten : public NotARegularFile {};

TEST_P(NotARegularFileWritten, IsNotWrittenNorReplaced)
{
    const NodeIdentity before = identify(m_path, false);
    const NodeIdentity target = identify(m_path, true);
    const QStringList entries = folderEntries();

    const WriteResult written =
        DocumentFiles::writeSecuredDocument(m_path, QByteArray("nouveau texte"));

    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, FileError::Kind::NotRegular);
    EXPECT_EQ(written.error.node, GetParam().node);
    EXPECT_EQ(written.error.path, m_path);
    EXPECT_EQ(identify(m_path, false), before) << "the node was replaced";
    EXPECT_EQ(identify(m_path, true), target);
    EXPECT_EQ(folderEntries(), entries) << "something was left beside the node";
}

INSTANTIATE_TEST_SUITE_P(Made, NotARegularFile, ::testing::ValuesIn(MadeNodes), CaseName());
INSTANTIATE_TEST_SUITE_P(System, NotARegularFile, ::testing::ValuesIn(SystemNodes), CaseName());
INSTANTIATE_TEST_SUITE_P(Made, NotARegularFileWritten, ::testing::ValuesIn(MadeNodes), CaseName());

class FileSize : public ::testing::Test {
protected:
    // A sparse file of `size` bytes: no disk is used for it.
    QString sparse(qint64 size)
    {
        const QString path = m_dir.file(QStringLiteral("creux.sec"));
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << strerror(errno);
        ::close(fd);
        return path;
    }
    TempDir m_dir;
};

TEST_F(FileSize, AFileOverTheLimitIsRefusedBeforeAnythingIsAllocated)
{
    for (const qint64 size :
         {RegularFile::MaxDocumentSize + 1, qint64(1) << 40 /* 1 TiB, as sparse as it gets */}) {
        SCOPED_TRACE(size);
        const QString path = sparse(size);
        for (Reader read : {Reader(&DocumentFiles::readPlainDocument),
                            Reader(&DocumentFiles::readSecuredDocument)}) {
            const ReadResult result = read(path);
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error.kind, FileError::Kind::TooLarge);
            EXPECT_EQ(result.error.size, size);
            EXPECT_EQ(result.error.limit, RegularFile::MaxDocumentSize);
            EXPECT_TRUE(result.bytes.isEmpty());
        }
    }
}

TEST_F(FileSize, TheLimitItselfIsRead)
{
    const QString path = m_dir.file(QStringLiteral("limite.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(QByteArray(1001, 'a')), 1001);
    file.close();

    const ReadResult over = RegularFile::readWhole(path, 1000);
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.error.kind, FileError::Kind::TooLarge);
    EXPECT_EQ(over.error.size, 1001);
    const ReadResult at = RegularFile::readWhole(path, 1001);
    ASSERT_TRUE(at.ok);
    EXPECT_EQ(at.bytes, QByteArray(1001, 'a'));
}

} // namespace
