// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace FileReplace {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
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

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The path a chain of symbolic links ends at (the path itself when it is not
// a link); the last name need not exist. Empty with errno set on failure.
QString followLinks(const QString& path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(encoded(current).constData(), target, sizeof target);
        if (length < 0)
            return (errno == EINVAL || errno == ENOENT) ? current : QString();
        const QString next = QFile::decodeName(QByteArray(target, length));
        current =
            QDir::isAbsolutePath(next) ? next : QFileInfo(current).path() + QLatin1Char('/') + next;
    }
    errno = ELOOP;
    return {};
}

bool writeAllAt(int fd, const char* data, qint64 size, qint64 offset, bool* wroteSome)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, static_cast<size_t>(qMin<qint64>(size, 1 << 30)),
                                         static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        if (wroteSome)
            *wroteSome = true;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

// Writes `parts` from the start of `fd` and cuts the file after them.
bool writeParts(int fd, std::initializer_list<QByteArrayView> parts, bool* wroteSome = nullptr)
{
    qint64 offset = 0;
    for (const QByteArrayView part : parts) {
        if (!writeAllAt(fd, part.data(), part.size(), offset, wroteSome))
            return false;
        offset += part.size();
    }
    return ::ftruncate(fd, static_cast<off_t>(offset)) == 0 && ::fsync(fd) == 0;
}

bool syncFolder(const QString& folder)
{
    const Descriptor dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// A new file `folder`/`lead``name`.XXXXXX, readable and writable by its owner
// only. Long names are cut, so that the new name still fits where `name` did.
int createUnique(const QString& folder, const QString& lead, const QString& name, QString* created)
{
    QByteArray path =
        encoded(folder + QLatin1Char('/') + lead + name.left(64) + QLatin1Char('.')) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        *created = QFile::decodeName(path);
    return fd;
}

// Every extended attribute of `from` (ACLs are among them) set on `to`; false
// when one of them could not be read or set.
bool copyAttributes(const QString& from, int to)
{
    const QByteArray source = encoded(from);
    ssize_t size = ::llistxattr(source.constData(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size) + 1);
    size = ::llistxattr(source.constData(), names.data(), names.size());
    if (size < 0)
        return false;
    for (const char* name = names.data(); name < names.data() + size; name += strlen(name) + 1) {
        ssize_t length = ::lgetxattr(source.constData(), name, nullptr, 0);
        if (length < 0)
            return false;
        std::vector<char> value(static_cast<size_t>(length) + 1);
        length = ::lgetxattr(source.constData(), name, value.data(), value.size());
        if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file `fd` what the earlier file `target` had; false when some
// of it cannot be given.
bool keepWhatTheFileHad(int fd, const QString& target, const struct stat& earlier)
{
    if ((earlier.st_uid != ::geteuid() || earlier.st_gid != ::getegid()) &&
        ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0)
        return false;
    // After the owner: changing it clears the set-user and set-group bits.
    return ::fchmod(fd, earlier.st_mode & 07777) == 0 && copyAttributes(target, fd);
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes `folder` and any missing folder above it, owner-only as the base
// directory rules ask; false with errno set.
bool makeFolders(const QString& folder)
{
    struct stat info {};
    if (::stat(encoded(folder).constData(), &info) == 0)
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !makeFolders(parent))
        return false;
    return ::mkdir(encoded(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// The owner-only folder for safety copies, made if needed; empty with errno set.
QString usableSafetyFolder()
{
    const QString folder = safetyCopyFolder();
    if (!makeFolders(QFileInfo(folder).path()))
        return {};
    const QByteArray name = encoded(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {};
    // The program's own folder: never one reached through a link, nor someone else's.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        errno = ENOTDIR;
        return {};
    }
    if ((info.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return {};
    return folder;
}

bool copyContent(int from, int to)
{
    char buffer[1 << 16];
    qint64 offset = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return ::fsync(to) == 0;
        if (!writeAllAt(to, buffer, got, offset, nullptr))
            return false;
        offset += got;
    }
}

void failWith(WriteResult& result, int errorNumber)
{
    result.error.kind = FileError::Kind::System;
    result.error.reason = qt_error_string(errorNumber);
}

// Writes over the earlier file itself, open in `file`, once its content is
// safe in a copy.
WriteResult writeInPlace(WriteResult result, int file, const QString& target,
                         std::initializer_list<QByteArrayView> parts)
{
    FileError& error = result.error;
    const QString folder = usableSafetyFolder();
    const auto noCopy = [&](int errorNumber) {
        error.kind = FileError::Kind::NoSafetyCopy;
        error.keptCopy = safetyCopyFolder();
        error.reason = qt_error_string(errorNumber);
        return result;
    };
    if (folder.isEmpty())
        return noCopy(errno);
    QString copyPath;
    Descriptor copy(createUnique(folder, QString(), QFileInfo(target).fileName(), &copyPath));
    if (copy.get() < 0)
        return noCopy(errno);
    const Descriptor earlier(
        ::open(encoded(target).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (earlier.get() < 0 || !copyContent(earlier.get(), copy.get()) || !copy.close() ||
        !syncFolder(folder)) {
        const int reason = errno;
        ::unlink(encoded(copyPath).constData());
        return noCopy(reason);
    }

    bool wroteSome = false;
    if (!writeParts(file, parts, &wroteSome)) {
        const int reason = errno;
        if (!wroteSome) {
            // Not a byte reached the file: it is as it was.
            ::unlink(encoded(copyPath).constData());
            failWith(result, reason);
            return result;
        }
        error.kind = FileError::Kind::WrittenInPart;
        error.reason = qt_error_string(reason);
        error.keptCopy = copyPath;
        error.earlierFileKept = false;
        return result;
    }
    ::unlink(encoded(copyPath).constData());
    result.ok = true;
    return result;
}

} // namespace

QString safetyCopyFolder()
{
    // Only an absolute XDG_STATE_HOME counts; otherwise the default under HOME.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Clorvane");
}

WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts)
{
    WriteResult result;
    FileError& error = result.error;
    error.path = path;
    const auto fail = [&](int errorNumber) {
        failWith(result, errorNumber);
        return result;
    };

    const QString target = followLinks(path);
    if (target.isEmpty())
        return fail(errno);
    const QByteArray targetName = encoded(target);
    const QString folder = QFileInfo(target).path();

    // A node that is not a regular file is refused without being opened. The
    // earlier file is then opened for writing, without changing it: a file that
    // cannot be written is refused even where a new one could replace it, and
    // what was opened is judged again, in case it was swapped in between.
    struct stat info {};
    if (::stat(targetName.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        RegularFile::refuseNode(error, info.st_mode);
        error.earlierFileKept = true;
        return result;
    }
    Descriptor earlier(
        ::open(targetName.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (earlier.get() < 0) {
        const int reason = errno;
        if (::stat(targetName.constData(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) {
                RegularFile::refuseNode(error, info.st_mode);
                error.earlierFileKept = true;
                return result;
            }
            error.earlierFileKept = true;
            return fail(reason);
        }
        if (reason != ENOENT)
            return fail(reason);
    } else {
        if (::fstat(earlier.get(), &info) != 0)
            return fail(errno);
        error.earlierFileKept = true;
        if (!S_ISREG(info.st_mode)) {
            RegularFile::refuseNode(error, info.st_mode);
            return result;
        }
    }
    const bool exists = earlier.get() >= 0;

    bool inPlace = exists && info.st_nlink > 1;
    if (!inPlace) {
        QString tempPath;
        Descriptor temp(
            createUnique(folder, QStringLiteral("."), QFileInfo(target).fileName(), &tempPath));
        if (temp.get() < 0) {
            // A folder the user may not create files in: only a writable file can
            // still be saved, in place.
            if (!exists || (errno != EACCES && errno != EPERM))
                return fail(errno);
            inPlace = true;
        } else {
            const QByteArray tempName = encoded(tempPath);
            const bool kept = exists ? keepWhatTheFileHad(temp.get(), target, info)
                                     : ::fchmod(temp.get(), newFileMode()) == 0;
            if (!kept && exists) {
                ::unlink(tempName.constData());
                inPlace = true;
            } else if (!kept || !writeParts(temp.get(), parts) || !temp.close() ||
                       ::rename(tempName.constData(), targetName.constData()) != 0) {
                const int reason = errno;
                ::unlink(tempName.constData());
                return fail(reason);
            } else {
                // The rename is done: the new content is the file's, synced or not.
                syncFolder(folder);
                result.ok = true;
                return result;
            }
        }
    }
    return writeInPlace(std::move(result), earlier.get(), target, parts);
}

} // namespace FileReplace
