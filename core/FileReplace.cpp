// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include "Descriptor.h"
#include "RegularFile.h"
#include "ReplaceStep.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FileReplace {
namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Pushes `content` into `fd` from its start, cuts the file after it and syncs it.
bool writeContent(int fd, const Content& content, Sink& sink)
{
    errno = 0;
    if (!content(sink)) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    return ::ftruncate(fd, static_cast<off_t>(sink.size())) == 0 && ::fsync(fd) == 0;
}

bool syncFolder(const QString& folder)
{
    const Descriptor dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// A new file `start`XXXXXX, readable and writable by its owner only.
int createUnique(const QString& start, QString* created)
{
    QByteArray path = encoded(start) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        *created = QFile::decodeName(path);
    return fd;
}

// Every extended attribute of `from` (ACLs are among them) set on `to`; false
// when one of them could not be read or set.
bool copyAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size) + 1);
    size = ::flistxattr(from, names.data(), names.size());
    if (size < 0)
        return false;
    for (const char* name = names.data(); name < names.data() + size; name += strlen(name) + 1) {
        ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            return false;
        std::vector<char> value(static_cast<size_t>(length) + 1);
        length = ::fgetxattr(from, name, value.data(), value.size());
        if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file `fd` what the earlier file, open in `earlier`, had; false
// when some of it cannot be given.
bool keepWhatTheFileHad(int fd, const CheckedFile& earlier)
{
    const struct stat& info = earlier.info;
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        ::fchown(fd, info.st_uid, info.st_gid) != 0)
        return false;
    // A folder's default ACL gave the new file entries of its own: they go, and
    // the earlier file's ACL, if it had one, comes back with its attributes.
    if (::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    // The mode last, after the owner (changing it clears the set-user and
    // set-group bits) and after the ACL (it sets the ACL's mask as the mode's
    // group bits, as they were with the earlier ACL).
    return copyAttributes(earlier.fd.get(), fd) && ::fchmod(fd, info.st_mode & 07777) == 0;
}

// The owner-only folder for safety copies, made if needed; empty with errno set.
QString usableSafetyFolder()
{
    const QString folder = safetyCopyFolder();
    if (!makeOwnerOnlyFolders(QFileInfo(folder).path()))
        return {};
    const QByteArray name = encoded(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info = {};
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
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[WriteChunk]);
    if (!buffer) {
        errno = ENOMEM;
        return false;
    }
    qint64 offset = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.get(), WriteChunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return ::fsync(to) == 0;
        if (!writeAllAt(to, buffer.get(), got, offset, nullptr))
            return false;
        offset += got;
    }
}

WriteResult failed(WriteResult result, int errorNumber)
{
    result.error.setSystemReason(errorNumber);
    return result;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A synced copy of the earlier file `target` in the safety folder: its path, or
// empty with errno set, and then no copy is left.
QString makeSafetyCopy(const QString& target)
{
    const QString folder = usableSafetyFolder();
    if (folder.isEmpty())
        return {};
    QString copyPath;
    Descriptor copy(createUnique(folder + QLatin1Char('/') + QFileInfo(target).fileName().left(64) +
                                     QLatin1Char('.'),
                                 &copyPath));
    if (!copy.isOpen())
        return {};
    const Descriptor earlier(::open(encoded(target).constData(),
                                    O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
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

// The one place a save's route is chosen, making the new file when renaming
// is to be tried. A file is written in place only when a new one could not keep
// what it is: when it has other hard links (they would keep the old content),
// when its owner, group or attributes cannot be given to a new file, or when
// the user may not create files in its folder.
Route chooseRoute(const QString& target, const CheckedFile& earlier,
                  std::optional<ReplaceStep>& step)
{
    const bool exists = earlier.fd.isOpen();
    if (exists && earlier.info.st_nlink > 1)
        return Route::WriteInPlace;
    step.emplace(target, [&earlier, exists](int fd) {
        return exists ? keepWhatTheFileHad(fd, earlier) : ::fchmod(fd, newFileMode()) == 0;
    });
    switch (step->state()) {
    case ReplaceStep::State::Ready:
        return Route::ReplaceByRename;
    case ReplaceStep::State::CannotKeep:
        return exists ? Route::WriteInPlace : Route::None;
    case ReplaceStep::State::NotMade:
        break;
    }
    const bool mayNotCreate = step->errorNumber() == EACCES || step->errorNumber() == EPERM;
    return exists && mayNotCreate ? Route::WriteInPlace : Route::None;
}

// Waits a moment for another save in place of the same file (from another
// window or another running copy) to end, and holds the file until `file` is
// closed; false with errno set, EWOULDBLOCK when the other save went on
// for three seconds.
bool lockForWriting(int file)
{
    return lockWithin(file, 3000);
}

WriteResult givenUp(WriteResult result)
{
    result.error.kind = FileError::Kind::GivenUp;
    result.error.earlierFileKept = true;
    return result;
}

// Puts the content of the safety copy at `copyPath` back into `file`.
bool restoreFromCopy(int file, const QString& copyPath)
{
    const Descriptor copy(::open(encoded(copyPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info = {};
    return copy.isOpen() && ::fstat(copy.get(), &info) == 0 && copyContent(copy.get(), file) &&
           ::ftruncate(file, info.st_size) == 0 && ::fsync(file) == 0;
}

// Writes over the earlier file itself, open in `file`, once its content is
// safe in a copy.
WriteResult writeInPlace(WriteResult result, int file, const QString& target,
                         const Content& content, const BeforeItTakesThePlace& before,
                         const Accept& accept)
{
    FileError& error = result.error;
    if (accept && !accept())
        return givenUp(std::move(result));
    if (!lockForWriting(file)) {
        if (errno != EWOULDBLOCK)
            return failed(std::move(result), errno);
        error.kind = FileError::Kind::Busy;
        return result;
    }
    const QString copyPath = makeSafetyCopy(target);
    if (copyPath.isEmpty()) {
        error.kind = FileError::Kind::NoSafetyCopy;
        error.keptCopy = safetyCopyFolder();
        error.reason = qt_error_string(errno);
        return result;
    }
    if (before)
        before();
    Sink sink(file);
    if (writeContent(file, content, sink)) {
        ::unlink(encoded(copyPath).constData());
        result.ok = true;
        return result;
    }
    int reason = errno;
    const bool cancelled = reason == ECANCELED;
    // Not a byte reached the file, or what did is undone: it is as it was.
    if (!sink.wroteSome() || (cancelled && restoreFromCopy(file, copyPath))) {
        ::unlink(encoded(copyPath).constData());
        return cancelled ? givenUp(std::move(result)) : failed(std::move(result), reason);
    }
    if (cancelled)
        reason = errno;
    error.kind = FileError::Kind::WrittenInPart;
    error.reason = qt_error_string(reason);
    error.keptCopy = copyPath;
    error.earlierFileKept = false;
    return result;
}

} // namespace

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

QString safetyCopyFolder()
{
    // Only an absolute XDG_STATE_HOME counts; otherwise the default under HOME.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Clorvane");
}

bool Sink::write(QByteArrayView piece)
{
    if (!writeAllAt(m_fd, piece.data(), piece.size(), m_size, &m_wroteSome))
        return false;
    // The piece starts on its way to the disk now, so that the sync at the end
    // waits for little and no later write is held up for the dirty pages of
    // the earlier ones. Only a hint: where the system cannot, the sync does it.
    ::sync_file_range(m_fd, m_size, piece.size(), SYNC_FILE_RANGE_WRITE);
    m_size += piece.size();
    return true;
}

WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts,
                       const BeforeItTakesThePlace& before)
{
    return writeWhole(
        path,
        [parts](Sink& sink) {
            for (const QByteArrayView part : parts)
                if (!sink.write(part))
                    return false;
            return true;
        },
        before);
}

namespace {

// A file replaced by a rename goes with its last descriptor, and the system
// then gives back its pages in the cache there and then: for a file of
// hundreds of MiB long enough to hold the window, so a large one is closed on
// a thread of its own. A small one is closed at once, so that its room on the
// disk is free when the save returns.
void letGoOfReplaced(CheckedFile earlier)
{
    constexpr off_t Large = off_t(64) << 20;
    if (!earlier.fd.isOpen() || earlier.info.st_size < Large)
        return;
    const int fd = earlier.fd.get();
    try {
        std::thread([fd] { ::close(fd); }).detach();
        earlier.fd.release();
    } catch (const std::system_error&) {
        // No thread: closed here, when `earlier` goes.
    }
}

} // namespace

WriteResult writeWhole(const QString& path, const Content& content,
                       const BeforeItTakesThePlace& before, const Accept& accept)
{
    WriteResult result;
    result.error.path = path;
    const QString target = followLinks(path, result.error, false);
    if (target.isEmpty())
        return result;

    // The earlier file is opened for writing, without changing it: a file that
    // cannot be written is refused even where a new one could replace it. The
    // target has no link left on its way, and one put there since is refused.
    CheckedFile earlier = openRegular(encoded(target), O_WRONLY | O_NOFOLLOW);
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

    std::optional<ReplaceStep> step;
    switch (chooseRoute(target, earlier, step)) {
    case Route::ReplaceByRename: {
        WriteResult replaced = step->finish(std::move(result), content, [&before, &accept](int) {
            if (accept && !accept()) {
                errno = ECANCELED;
                return false;
            }
            if (before)
                before();
            return true;
        });
        if (replaced.ok)
            letGoOfReplaced(std::move(earlier));
        return replaced;
    }
    case Route::WriteInPlace:
        return writeInPlace(std::move(result), earlier.fd.get(), target, content, before, accept);
    case Route::None:
        break;
    }
    return failed(std::move(result), step->errorNumber());
}

} // namespace FileReplace
