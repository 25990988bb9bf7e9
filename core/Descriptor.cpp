// SPDX-License-Identifier: GPL-3.0-or-later
#include "Descriptor.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {

using Outcome = CheckedFile::Outcome;

// The outcome for a path whose status is in `file.info`, when opening it
// failed with `errorNumber` or, with 0, succeeded.
Outcome judge(const CheckedFile& file, int errorNumber)
{
    // The file type outranks the error: a folder opened for writing fails with EISDIR, yet gives
    // NotRegular.
    if (!S_ISREG(file.info.st_mode))
        return Outcome::NotRegular;
    return errorNumber == 0 ? Outcome::Opened : Outcome::Failed;
}

} // namespace

CheckedFile openRegular(const QByteArray& name, int access)
{
    CheckedFile file;
    if (::stat(name.constData(), &file.info) == 0 && !S_ISREG(file.info.st_mode)) {
        file.seen = true;
        file.outcome = Outcome::NotRegular;
        return file;
    }
    file.fd.reset(::open(name.constData(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file.fd.isOpen()) {
        // Kept at once, because the stat() below may overwrite errno.
        file.errorNumber = errno;
        if (::stat(name.constData(), &file.info) == 0) {
            file.seen = true;
            file.outcome = judge(file, file.errorNumber);
        } else {
            // A dangling link opened with O_NOFOLLOW fails with ELOOP, so it counts as Failed, not
            // Absent.
            file.outcome = file.errorNumber == ENOENT ? Outcome::Absent : Outcome::Failed;
        }
        return file;
    }
    // Asks the descriptor, not the path, so the status belongs to the file opened even if the path
    // now leads elsewhere.
    if (::fstat(file.fd.get(), &file.info) != 0) {
        file.errorNumber = errno;
        file.outcome = Outcome::Failed;
        return file;
    }
    file.seen = true;
    file.outcome = judge(file, 0);
    return file;
}

bool writeAllAt(int fd, const char* data, qint64 size, qint64 offset, bool* wroteSome)
{
    while (size > 0) {
        // A short write just moves the loop on by what was taken; 10 MiB goes as 4, 4 and 2 when
        // each write is complete.
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(qMin(size, WriteChunk)),
                                         static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without this, a write that makes no progress would loop forever.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        // Stays set if a later piece fails, which tells the caller the file has been partly
        // changed.
        if (wroteSome)
            *wroteSome = true;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool lockWithin(int fd, qint64 timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int reason = errno;
        if (reason != EWOULDBLOCK && reason != EINTR)
            return false;
        // Checked only after an attempt, so a timeout of 0 still tries once.
        if (waited.elapsed() >= timeoutMs) {
            errno = EWOULDBLOCK;
            return false;
        }
        // An interrupted attempt is retried without the 10 ms pause.
        if (reason == EWOULDBLOCK)
            ::usleep(10000);
    }
}
