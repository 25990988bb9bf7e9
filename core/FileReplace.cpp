// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplace.h"

#include "Descriptor.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <new>
#include <pwd.h>
#include <sys/file.h>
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

// Fills `error` with the system's reason `errorNumber`; an empty path, for the
// steps that return one.
QString failedWith(FileError& error, int errorNumber)
{
    error.kind = FileError::Kind::System;
    error.reason = qt_error_string(errorNumber);
    return {};
}

// The name of the user `uid`, or its number where the system has no name for it.
QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// The rule the kernel applies to links where fs.protected_symlinks is on, for
// root too: a link in a sticky folder that any user may write is followed only
// by its owner, or when it belongs to the folder's owner. Anyone may make a link
// there, towards any file of the user's.
bool mayFollow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// `path` with every symbolic link on the way followed, one name at a time, so
// that no link is followed that mayFollow() refuses: an absolute path with no
// link in it; the last name need not exist. Empty on failure, with `error`
// filled.
QString followLinks(const QString& path, FileError& error)
{
    // What is resolved so far, physical ("" for the root).
    QString done = QDir::isAbsolutePath(path) ? QString() : QDir::currentPath();
    if (done == QLatin1String("/"))
        done.clear();
    QStringList rest = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int hops = 0;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            done.truncate(qMax(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + name;
        struct stat link {};
        if (::lstat(encoded(next).constData(), &link) != 0) {
            if (errno == ENOENT && rest.isEmpty())
                return next;
            return failedWith(error, errno);
        }
        if (!S_ISLNK(link.st_mode)) {
            done = next;
            continue;
        }
        struct stat folder {};
        if (++hops > 40)
            return failedWith(error, ELOOP);
        if (::stat(done.isEmpty() ? "/" : encoded(done).constData(), &folder) != 0)
            return failedWith(error, errno);
        if (!mayFollow(link, folder)) {
            error.kind = FileError::Kind::ForeignLink;
            error.link = next;
            error.linkOwner = userName(link.st_uid);
            return {};
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(encoded(next).constData(), target, sizeof target);
        if (length < 0)
            return failedWith(error, errno);
        const QString linked = QFile::decodeName(QByteArray(target, length));
        rest = linked.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
        if (QDir::isAbsolutePath(linked))
            done.clear();
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

// How a content's write ended.
enum class Written { Whole, Failed, GivenUp };

// Writes `content` from the start of `fd`, cuts the file after it and syncs
// it; on Failed errno says why.
Written writeContent(int fd, Content& content, bool* wroteSome = nullptr)
{
    qint64 offset = 0;
    bool sinkFailed = false;
    const bool whole = content.produce([&](QByteArrayView piece) {
        if (!writeAllAt(fd, piece.data(), piece.size(), offset, wroteSome)) {
            sinkFailed = true;
            return false;
        }
        offset += piece.size();
        return true;
    });
    if (!whole)
        return sinkFailed ? Written::Failed : Written::GivenUp;
    return ::ftruncate(fd, static_cast<off_t>(offset)) == 0 && ::fsync(fd) == 0 ? Written::Whole
                                                                                : Written::Failed;
}

// A content that is there already, in parts.
class Parts : public Content {
public:
    explicit Parts(std::initializer_list<QByteArrayView> parts)
        : m_parts(parts)
    {
    }
    bool produce(const Sink& sink) override
    {
        for (const QByteArrayView part : m_parts) {
            if (!sink(part))
                return false;
        }
        return true;
    }

private:
    std::initializer_list<QByteArrayView> m_parts;
};

WriteResult givenUp(WriteResult result)
{
    result.error.kind = FileError::Kind::GivenUp;
    result.error.earlierFileKept = true;
    return result;
}

bool syncFolder(const QString& folder)
{
    const Descriptor dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

// The start of the names of `name`'s temporaries: ".NAME." (long names are
// cut, so that a temporary's name still fits where `name` did), then six
// letters or digits.
QString temporaryLead(const QString& name)
{
    return QLatin1Char('.') + name.left(64) + QLatin1Char('.');
}
constexpr int TemporarySuffix = 6;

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
    failedWith(result.error, errorNumber);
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
    QString lead; // the start of its name, once it has one: temporaryLead() in its folder
    QString path; // empty while the file has no name
    int errorNumber = 0;
};

// A file with no name in `folder`, readable and writable by its owner only: a
// process killed while writing it leaves nothing behind. -1 with errno set;
// ENOTSUP where the file system or the kernel cannot make one.
int createUnnamed(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // Kernels without O_TMPFILE take it for O_DIRECTORY.
    if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL))
        errno = ENOTSUP;
    return fd;
}

// Gives the unnamed file `fd` the name `lead`XXXXXX in the target's folder,
// six letters or digits that no file there has; false with errno set.
bool linkIn(int fd, const QString& lead, QString* linked)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int tries = 0; tries < 100; ++tries) {
        QByteArray name = encoded(lead);
        for (int i = 0; i < TemporarySuffix; ++i)
            name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
        // Through /proc for an ordinary user; without /proc, the empty path
        // needs a right that root has.
        int done =
            ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
        if (done != 0 && errno == ENOENT)
            done = ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
        if (done == 0) {
            *linked = QFile::decodeName(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

NewFile newFileBeside(const QString& target, const CheckedFile& earlier)
{
    const QString folder = QFileInfo(target).path();
    NewFile made;
    made.lead = folder + QLatin1Char('/') + temporaryLead(QFileInfo(target).fileName());
    made.fd.reset(createUnnamed(folder));
    if (!made.fd.isOpen() && errno == ENOTSUP)
        made.fd.reset(createUnique(made.lead, &made.path));
    if (!made.fd.isOpen()) {
        made.errorNumber = errno;
        return made;
    }
    // Held while the file is being made: removeStaleTemporaries() leaves it alone.
    ::flock(made.fd.get(), LOCK_EX);
    const bool kept = earlier.fd.isOpen() ? keepWhatTheFileHad(made.fd.get(), earlier)
                                          : ::fchmod(made.fd.get(), newFileMode()) == 0;
    if (kept) {
        made.state = NewFile::State::Ready;
        return made;
    }
    made.errorNumber = errno;
    made.state = NewFile::State::CannotKeep;
    made.fd.reset();
    if (!made.path.isEmpty())
        ::unlink(encoded(made.path).constData());
    return made;
}

// True for `name` made of `lead` and TemporarySuffix letters or digits.
bool isTemporaryName(const QString& name, const QString& lead)
{
    if (name.size() != lead.size() + TemporarySuffix || !name.startsWith(lead))
        return false;
    for (const QChar c : QStringView(name).mid(lead.size()))
        if (c.unicode() >= 128 || !c.isLetterOrNumber())
            return false;
    return true;
}

// Removes what saves of `target` killed between making their new file and
// renaming it left in its folder: regular files of this user's named as its
// temporaries, with no other link, that no running save holds. Nothing else
// is opened, and only an entry so named is looked at: the folder is read for
// its names alone, with no filter that would need each entry's status.
void removeStaleTemporaries(const QString& target)
{
    const QString lead = temporaryLead(QFileInfo(target).fileName());
    QDirIterator entries(QFileInfo(target).path(),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!isTemporaryName(entries.fileName(), lead))
            continue;
        const QByteArray file = encoded(path);
        struct stat named {};
        if (::lstat(file.constData(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid() || named.st_nlink != 1)
            continue;
        const Descriptor stale(
            ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        if (!stale.isOpen() || ::fstat(stale.get(), &held) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino || ::flock(stale.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file judged, not one put in its place since.
        if (::lstat(file.constData(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev)
            ::unlink(file.constData());
    }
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

// Writes the new file, gives it a name if it has none and renames it over
// `target`; on failure it is removed and the earlier file, if any, is as it
// was. Named, it is readable under that name only for the instant before the
// rename.
WriteResult replaceByRename(WriteResult result, NewFile& newFile, const QString& target,
                            Content& content)
{
    const auto removeNewFile = [&newFile] {
        if (!newFile.path.isEmpty())
            ::unlink(encoded(newFile.path).constData());
    };
    const Written written = writeContent(newFile.fd.get(), content);
    if (written == Written::GivenUp || (written == Written::Whole && !content.accept())) {
        removeNewFile();
        return givenUp(std::move(result));
    }
    if (written == Written::Failed ||
        (newFile.path.isEmpty() && !linkIn(newFile.fd.get(), newFile.lead, &newFile.path)) ||
        ::rename(encoded(newFile.path).constData(), encoded(target).constData()) != 0) {
        const int reason = errno;
        removeNewFile();
        return failed(std::move(result), reason);
    }
    // Closed only now, so that the file is held until it has its name; the
    // write errors a close can report were reported by the sync.
    newFile.fd.close();
    // The rename is done: the new content is the file's, synced or not.
    syncFolder(QFileInfo(target).path());
    result.ok = true;
    return result;
}

// Puts the content of the safety copy at `copyPath` back into `file`.
bool restoreFromCopy(int file, const QString& copyPath)
{
    const Descriptor copy(::open(encoded(copyPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    return copy.isOpen() && ::fstat(copy.get(), &info) == 0 && copyContent(copy.get(), file) &&
           ::ftruncate(file, info.st_size) == 0 && ::fsync(file) == 0;
}

// Waits a moment for another save in place of the same file (from another
// window or another running copy) to end, and holds the file until `file` is
// closed; false with errno set, EWOULDBLOCK when the other save went on
// for three seconds.
bool lockForWriting(int file)
{
    return lockWithin(file, 3000);
}

// Writes over the earlier file itself, open in `file`, once its content is
// safe in a copy.
WriteResult writeInPlace(WriteResult result, int file, const QString& target, Content& content)
{
    FileError& error = result.error;
    if (!content.accept())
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
    bool wroteSome = false;
    const Written written = writeContent(file, content, &wroteSome);
    const int reason = errno;
    // Not a byte reached the file, or what did was undone: it is as it was.
    if (written == Written::Whole || !wroteSome ||
        (written == Written::GivenUp && restoreFromCopy(file, copyPath))) {
        ::unlink(encoded(copyPath).constData());
        if (written == Written::Whole)
            result.ok = true;
        else if (written == Written::GivenUp)
            return givenUp(std::move(result));
        else
            return failed(std::move(result), reason);
        return result;
    }
    error.kind = FileError::Kind::WrittenInPart;
    error.reason = qt_error_string(written == Written::GivenUp ? errno : reason);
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

WriteResult writeWhole(const QString& path, std::initializer_list<QByteArrayView> parts)
{
    Parts content(parts);
    return writeWhole(path, content);
}

WriteResult writeWhole(const QString& path, Content& content)
{
    WriteResult result;
    result.error.path = path;
    const QString target = followLinks(path, result.error);
    if (target.isEmpty())
        return result;

    // The earlier file is opened for writing, without changing it: a file that
    // cannot be written is refused even where a new one could replace it. The
    // target has no link left on its way, and one put there since is refused.
    const CheckedFile earlier = openRegular(encoded(target), O_WRONLY | O_NOFOLLOW);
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

    removeStaleTemporaries(target);
    NewFile newFile;
    switch (chooseRoute(target, earlier, newFile)) {
    case Route::ReplaceByRename:
        return replaceByRename(std::move(result), newFile, target, content);
    case Route::WriteInPlace:
        return writeInPlace(std::move(result), earlier.fd.get(), target, content);
    case Route::None:
        break;
    }
    return failed(std::move(result), newFile.errorNumber);
}

} // namespace FileReplace
