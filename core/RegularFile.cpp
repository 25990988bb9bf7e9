// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace RegularFile {
namespace {

constexpr qint64 ReadChunk = qint64(1) << 17;

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// read() into `bytes` from `filled` up to `end`; the count read, 0 at the end of
// the file, -1 with errno set.
qint64 readSome(int fd, QByteArray& bytes, qint64 filled, qint64 end)
{
    for (;;) {
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(end - filled));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

} // namespace

FileError::Node nodeOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileError::Node::Folder;
    if (S_ISFIFO(mode))
        return FileError::Node::Pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileError::Node::Device;
    if (S_ISSOCK(mode))
        return FileError::Node::Socket;
    return FileError::Node::Other;
}

void refuseNode(FileError& error, mode_t mode)
{
    error.kind = FileError::Kind::NotRegular;
    error.node = nodeOf(mode);
}

ReadResult readWhole(const QString& path, qint64 maxSize, const Progress& progress)
{
    ReadResult result;
    FileError& error = result.error;
    error.path = path;
    error.limit = maxSize;
    const auto fail = [&](int errorNumber) {
        error.kind = FileError::Kind::System;
        error.reason = qt_error_string(errorNumber);
        result.bytes = QByteArray();
        return result;
    };

    // A node that is not a regular file is refused without being opened: opening
    // a pipe or a device can itself do something (wake a writer, reset a line).
    // Whatever is then opened is judged again, as it may have been swapped in
    // between; non-blocking, so that even then a pipe cannot hold the open.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        refuseNode(error, info.st_mode);
        return result;
    }
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        const int reason = errno;
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
            refuseNode(error, info.st_mode);
            return result;
        }
        return fail(reason);
    }
    if (::fstat(file.get(), &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode)) {
        refuseNode(error, info.st_mode);
        return result;
    }
    error.size = info.st_size;
    if (info.st_size > maxSize) {
        error.kind = FileError::Kind::TooLarge;
        return result;
    }

    QByteArray& bytes = result.bytes;
    qint64 filled = 0;
    try {
        // Exactly the file's size: resize() would round a large buffer up to a
        // power of two.
        bytes = QByteArray(info.st_size, Qt::Uninitialized);
        while (filled < bytes.size()) {
            const qint64 got =
                readSome(file.get(), bytes, filled, qMin(bytes.size(), filled + ReadChunk));
            if (got < 0)
                return fail(errno);
            if (got == 0)
                break;
            filled += got;
            if (progress)
                progress(bytes, filled);
        }
        bytes.truncate(filled);
        // A file that grew since it was measured is read to its end, within the limit.
        char more[1 << 16];
        for (bool grown = filled == info.st_size; grown;) {
            const ssize_t got = ::read(file.get(), more, sizeof more);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(errno);
            if (got == 0)
                break;
            if (filled + got > maxSize) {
                error.kind = FileError::Kind::TooLarge;
                error.size = filled + got;
                bytes = QByteArray();
                return result;
            }
            bytes.append(more, got);
            filled += got;
            if (progress)
                progress(bytes, filled);
        }
    } catch (const std::bad_alloc&) {
        bytes = QByteArray();
        error.kind = FileError::Kind::OutOfMemory;
        error.size = qMax<qint64>(info.st_size, filled);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace RegularFile
