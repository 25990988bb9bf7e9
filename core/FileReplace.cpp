// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include "Descriptor.h"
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

WriteResult failed(WriteResult result, int errorNumber)
{
    result.error.kind = FileError::Kind::System;
    result.error.reason = qt_error_string(errorNumber);
    return result;
}

// A synced copy of the earlier file `target` in the safety folder: its path, or
// empty with errno set, and then no copy is left.
QString makeSafetyCopy(const QString& target)
{
    const QString folder = usableSafetyFolder();
    if (folder.isEmpty())
        return {};
    QString copyPath;
    Descriptor copy(createUnique(folder, QString(), QFileInfo(target).fileName(), &copyPath));
    if (!copy.isOpen())
        return {};
    const Descriptor earlier(
        ::open(encoded(target).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!earlier.isOpen() || !copyContent(earlier.get(), copy.get()) || !copy.close() ||
        !syncFolder(folder)) {
        const int reason = errno;
        ::unlink(encoded(copyPath).constData());
        errno = reason;
        return {};
    }
    return copyPath;
}

// The route a save takes.
enum class Route {
    ReplaceByRename, // a new file beside the target, renamed over it
    WriteInPlace,    // the earlier file itself written over, after a safety copy
    None,            // neither can be taken
};

// A new file beside the target, to be renamed over it.
struct NewFile {
    enum class State {
        Ready,      // `fd` open on it, with what the earlier file had
        NotMade,    // none could be made in the folder; `errorNumber` says why
        CannotKeep, // it could not be given what the earlier file had, or a new
                    // file's mode; `errorNumber` says why, and it is gone
    };
    State state = State::NotMade;
    Descriptor fd;
    QString path;
    int errorNumber = 0;
};

NewFile newFileBeside(const QString& target, const CheckedFile& earlier)
{
    NewFile made;
    made.fd.reset(createUnique(QFileInfo(target).path(), QStringLiteral("."),
                               QFileInfo(target).fileName(), &made.path));
    if (!made.fd.isOpen()) {
        made.errorNumber = errno;
        return made;
    }
    const bool kept = earlier.fd.isOpen() ? keepWhatTheFileHad(made.fd.get(), target, earlier.info)
                                          : ::fchmod(made.fd.get(), newFileMode()) == 0;
    if (kept) {
        made.state = NewFile::State::Ready;
        return made;
    }
    made.errorNumber = errno;
    made.state = NewFile::State::CannotKeep;
    made.fd.reset();
    ::unlink(encoded(made.path).constData());
    return made;
}

// The one place a save's route is chosen, making the new file when renaming
// is to be tried. A file is written in place only when a new one could not keep
// what it is: when it has other hard links (they would keep the old content),
// when its owner, group or attributes cannot be given to a new file, or when
// the user may not create files in its folder.
Route chooseRoute(const QString& target, const CheckedFile& earlier, NewFile& newFile)
{
    const bool exists = earlier.fd.isOpen();
    if (exists && earlier.info.st_nlink > 1)
        return Route::WriteInPlace;
    newFile = newFileBeside(target, earlier);
    switch (newFile.state) {
    case NewFile::State::Ready:
        return Route::ReplaceByRename;
    case NewFile::State::CannotKeep:
        return exists ? Route::WriteInPlace : Route::None;
    case NewFile::State::NotMade:
        break;
    }
    const bool mayNotCreate = newFile.errorNumber == EACCES || newFile.errorNumber == EPERM;
    return exists && mayNotCreate ? Route::WriteInPlace : Route::None;
}

// Writes the new file, closes it and renames it over `target`; on failure it is
// removed and the earlier file, if any, is as it was.
WriteResult replaceByRename(WriteResult result, NewFile& newFile, const QString& target,
                            std::initializer_list<QByteArrayView> parts)
{
    const QByteArray newName = encoded(newFile.path);
    if (!writeParts(newFile.fd.get(), parts) || !newFile.fd.close() ||
        ::rename(newName.constData(), encoded(target).constData()) != 0) {
        const int reason = errno;
        ::unlink(newName.constData());
        return failed(std::move(result), reason);
    }
    // The rename is done: the new content is the file's, synced or not.
    syncFolder(QFileInfo(target).path());
    result.ok = true;
    return result;
}

// Writes over the earlier file itself, open in `file`, once its content is
// safe in a copy.
WriteResult writeInPlace(WriteResult result, int file, const QString& target,
                         std::initializer_list<QByteArrayView> parts)
{
    FileError& error = result.error;
    const QString copyPath = makeSafetyCopy(target);
    if (copyPath.isEmpty()) {
        error.kind = FileError::Kind::NoSafetyCopy;
        error.keptCopy = safetyCopyFolder();
        error.reason = qt_error_string(errno);
        return result;
    }
    bool wroteSome = false;
    if (writeParts(file, parts, &wroteSome)) {
        ::unlink(encoded(copyPath).constData());
        result.ok = true;
        return result;
    }
    const int reason = errno;
    if (!wroteSome) {
        // Not a byte reached the file: it is as it was.
        ::unlink(encoded(copyPath).constData());
        return failed(std::move(result), reason);
    }
    error.kind = FileError::Kind::WrittenInPart;
    error.reason = qt_error_string(reason);
    error.keptCopy = copyPath;
    error.earlierFileKept = false;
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
    result.error.path = path;
    const QString target = followLinks(path);
    if (target.isEmpty())
        return failed(std::move(result), errno);

    // The earlier file is opened for writing, without changing it: a file that
    // cannot be written is refused even where a new one could replace it.
    const CheckedFile earlier = openRegular(encoded(target), O_WRONLY);
    result.error.earlierFileKept = earlier.seen;
    switch (earlier.outcome) {
    case CheckedFile::Outcome::NotRegular:
        RegularFile::refuseNode(result.error, earlier.info.st_mode);
        return result;
    case CheckedFile::Outcome::Failed:
        return failed(std::move(result), earlier.errorNumber);
    case CheckedFile::Outcome::Absent:
    case CheckedFile::Outcome::Opened:
        break;
    }

    NewFile newFile;
    switch (chooseRoute(target, earlier, newFile)) {
    case Route::ReplaceByRename:
        return replaceByRename(std::move(result), newFile, target, parts);
    case Route::WriteInPlace:
        return writeInPlace(std::move(result), earlier.fd.get(), target, parts);
    case Route::None:
        break;
    }
    return failed(std::move(result), newFile.errorNumber);
}

} // namespace FileReplace
