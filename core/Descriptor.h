// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// For core/ alone: the open file descriptor its file work holds, the one way
// it opens a path that must be a regular file, and the one way it writes and
// waits for a lock.

#include <QByteArray>

#include <sys/stat.h>
#include <unistd.h>

// Owns a file descriptor and closes it when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_fd);
            other.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Gives the descriptor up without closing it: another owner closes it.
    void release() { m_fd = -1; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // close() reports the last write errors of some file systems.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// What opening a path as a regular file found.
struct CheckedFile {
    enum class Outcome {
        Opened,     // `fd` is open on a regular file, `info` its status
        Absent,     // nothing there (only when nothing was seen at the path)
        NotRegular, // a folder, pipe, device or socket; `info.st_mode` says which
        Failed,     // `errorNumber` says why
    };
    Outcome outcome = Outcome::Failed;
    Descriptor fd;
    struct stat info = {};
    int errorNumber = 0;
    // Something was at the path when it was looked at: it is there, as it was.
    bool seen = false;
};

// Opens `name` with `access` (O_RDONLY or O_WRONLY, with O_NOFOLLOW where a
// link at the path is refused), never blocking and never taking a terminal. A
// node that is not a regular file is refused without being opened: opening a
// pipe or a device can itself do something (wake a writer, reset a line).
// Whatever is then opened is judged again, as it may have been swapped in
// between; non-blocking, so that even then a pipe cannot hold the open.
// Nothing is read or written.
CheckedFile openRegular(const QByteArray& name, int access);

// Bytes go to the kernel a few MiB at a time, as QFile sends them: one write
// of hundreds of MiB costs it several times as much as the same bytes in
// pieces, and far more when memory is short.
constexpr qint64 WriteChunk = qint64(4) << 20;

// Writes all `size` bytes of `data` to `fd` from `offset`, WriteChunk at a
// time; false with errno set (EIO for a write that put nothing). `wroteSome`,
// when given, is set once any byte has gone.
bool writeAllAt(int fd, const char* data, qint64 size, qint64 offset, bool* wroteSome);

// Takes flock(LOCK_EX) on `fd`, trying again every few milliseconds while
// another holder keeps it, for up to `timeoutMs` (tried once at least). False
// with errno set: EWOULDBLOCK when the lock was still held when the time was up.
bool lockWithin(int fd, qint64 timeoutMs);
