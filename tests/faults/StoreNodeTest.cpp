// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "CommandMessages.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "PasswordStore.h"
#include "SettingsFile.h"
#include "TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// A store path that names no regular file (a pipe, a device through a link, a
// socket, a folder), or a file far larger than a store, is refused before it
// is opened: nothing blocks, nothing grows without bound, and nothing there is
// read, written or replaced.
namespace {

using Kind = FileError::Kind;

class StoreNode : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(storeFolder())); }
    QString storeFolder() const { return QFileInfo(temp.storePath()).absolutePath(); }

    TempDir temp;
    PasswordStore store{temp.storePath()};
};

struct NodeCase {
    const char* name;
    // Puts the node at the store path; false when it could not.
    bool (*make)(const QString& path);
    Kind kind;
    const char* named; // what the message calls it
};

void PrintTo(const NodeCase& c, std::ostream* os)
{
    *os << c.name;
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool makeFolder(const QString& path)
{
    return QDir().mkdir(path);
}

bool linkToZero(const QString& path)
{
    return QFile::link(QStringLiteral("/dev/zero"), path);
}

bool linkToNull(const QString& path)
{
    return QFile::link(QStringLiteral("/dev/null"), path);
}

// A terabyte that takes no room on disk.
bool makeSparseTerabyte(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40);
}

struct Identity {
    dev_t device;
    ino_t inode;
    mode_t mode;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return {info.st_dev, info.st_ino, info.st_mode};
}

// Runs `work` on a thread; if it is still blocked on the pipe after a while,
// opening and closing the pipe's other end ends it, and the test fails.
template <typename Work> auto withinAFewSeconds(const QString& fifo, Work work)
{
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on " << qPrintable(fifo);
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return result.get();
}

class StoreNodes : public StoreNode, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(StoreNodes, AreRefusedWithoutBeingOpened)
{
    const NodeCase& c = GetParam();
    ASSERT_TRUE(c.make(temp.storePath()));
    const Identity before = identityOf(temp.storePath());
    const Identity target = identityOf(QFileInfo(temp.storePath()).canonicalFilePath());

    const PasswordStore::Value read = withinAFewSeconds(
        temp.storePath(), [&] { return store.read(QStringLiteral("/docs/a.sec")); });
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error.kind, c.kind);
    EXPECT_EQ(read.error.path, temp.storePath());

    const WriteResult written = withinAFewSeconds(temp.storePath(), [&] {
        return store.write(QStringLiteral("/docs/a.sec"), QStringLiteral("pw"));
    });
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, c.kind);

    EXPECT_EQ(identityOf(temp.storePath()), before);
    EXPECT_EQ(identityOf(QFileInfo(temp.storePath()).canonicalFilePath()), target);
    EXPECT_EQ(filesIn(storeFolder()).filter(QStringLiteral(".copy-")), QStringList());

    const QString message = CommandMessages::storeFailure(read.error);
    EXPECT_TRUE(message.contains(temp.storePath())) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("ni lu ni modifié"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.named))) << qPrintable(message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreNodes,
    ::testing::Values(
        NodeCase{"Pipe", makeFifo, Kind::NotRegular, "mais un tube nommé"},
        NodeCase{"Socket", makeSocket, Kind::NotRegular, "mais une prise"},
        NodeCase{"Folder", makeFolder, Kind::NotRegular, "mais un dossier"},
        NodeCase{"LinkToDevZero", linkToZero, Kind::NotRegular, "mais un périphérique"},
        NodeCase{"LinkToDevNull", linkToNull, Kind::NotRegular, "mais un périphérique"},
        NodeCase{"SparseTerabyte", makeSparseTerabyte, Kind::TooLarge, "plus de 16 Mio"}),
    CaseName());

// At the limit a store is still read and written.
TEST_F(StoreNode, StoreAtTheSizeLimitIsReadAndWritten)
{
    QByteArray ini("[Clorvane]\n");
    ini += QByteArray(SettingsFile::MaxFileSize - ini.size() - 200, ';');
    ini += '\n';
    writeBytes(temp.storePath(), ini);
    ASSERT_LE(QFileInfo(temp.storePath()).size(), SettingsFile::MaxFileSize);
    EXPECT_TRUE(store.read(QStringLiteral("/a.sec")).ok);
    EXPECT_TRUE(store.write(QStringLiteral("/a.sec"), QString()).ok);
}

} // namespace
