// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include "Descriptor.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace RegularFile {
namespace {

constexpr qint64 ReadChunk = qint64(1) << 17;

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

// A read under way: the bytes so far and how many of them are filled.
struct Reading {
    int fd;
    qint64 maxSize;
    const Progress& progress;
    ReadResult& result;
    qint64 filled = 0;

    bool fail(int errorNumber)
    {
        result.error.setSystemReason(errorNumber);
        result.bytes = QByteArray();
        return false;
    }

    // False when the progress gave the read up.
    bool advance(qint64 got)
    {
        filled += got;
        if (!progress || progress(result.bytes, filled))
            return true;
        result.error.kind = FileError::Kind::GivenUp;
        return false;
    }

    // Reads up to `size` bytes, the size the file was measured at, into a
    // buffer of exactly that size: resize() would round a large buffer up to a
    // power of two. A file cut short since is read to its new end.
    bool readMeasured(qint64 size)
    {
        QByteArray& bytes = result.bytes;
        bytes = QByteArray(size, Qt::Uninitialized);
        while (filled < bytes.size()) {
            const qint64 got = readSome(fd, bytes, filled, qMin(bytes.size(), filled + ReadChunk));
            if (got < 0)
                return fail(errno);
            if (got == 0)
                break;
            if (!advance(got))
                return false;
        }
        bytes.truncate(filled);
        return true;
    }

    // A file that grew since it was measured is read to its end, within the limit.
    bool readGrowth()
    {
        char more[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, more, sizeof more);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(errno);
            if (got == 0)
                return true;
            if (filled + got > maxSize) {
                result.error.kind = FileError::Kind::TooLarge;
                result.error.size = filled + got;
                result.bytes = QByteArray();
                return false;
            }
            result.bytes.append(more, got);
            if (!advance(got))
                return false;
        }
    }
};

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
    const CheckedFile file = openRegular(QFile::encodeName(path), O_RDONLY);
    switch (file.outcome) {
    case CheckedFile::Outcome::NotRegular: {
        ReadResult result;
        result.error.path = path;
        refuseNode(result.error, file.info.st_mode);
        return result;
    }
    case CheckedFile::Outcome::Absent:
    case CheckedFile::Outcome::Failed: {
        ReadResult result;
        result.error = FileError(FileError::Kind::System, path, qt_error_string(file.errorNumber));
        result.error.limit = maxSize;
        return result;
    }
    case CheckedFile::Outcome::Opened:
        break;
    }
    return readOpened(path, file.fd.get(), file.info.st_size, maxSize, progress);
}

ReadResult readOpened(const QString& path, int fd, qint64 size, qint64 maxSize,
                      const Progress& progress)
{
    ReadResult result;
    FileError& error = result.error;
    error.path = path;
    error.limit = maxSize;
    error.size = size;
    if (size > maxSize) {
        error.kind = FileError::Kind::TooLarge;
        return result;
    }

    Reading reading{fd, maxSize, progress, result};
    try {
        if (!reading.readMeasured(size) || (reading.filled == size && !reading.readGrowth()))
            return result;
    } catch (const std::bad_alloc&) {
        result.bytes = QByteArray();
        error.kind = FileError::Kind::OutOfMemory;
        error.size = qMax<qint64>(size, reading.filled);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace RegularFile
