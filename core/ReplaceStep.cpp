// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplaceStep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Fills `error` with the system's reason `errorNumber`; an empty path, for the
// steps that return one.
QString failedWith(FileError& error, int errorNumber)
{
    error.setSystemReason(errorNumber);
    return {};
}

// The name of the user `uid`, or its number where the system has no name for it.
QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry = {};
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

QString brokenLink(FileError& error, const QString& link, const QString& target)
{
    error.kind = FileError::Kind::BrokenLink;
    error.link = link;
    error.linkTarget = target;
    return {};
}

// A temporary's name: a dot, the start of the target's name (cut, so that the
// temporary's name stays far within the system's limit), a mark no user would
// type, then six letters or digits.
constexpr int TemporarySuffix = 6;

QByteArray temporaryLead(const QByteArray& targetName)
{
    return '.' + encoded(QFile::decodeName(targetName).left(64)) + ".~clorvane~";
}

bool isTemporaryName(const char* name, const QByteArray& lead)
{
    const QByteArrayView found(name);
    if (found.size() != lead.size() + TemporarySuffix || !found.startsWith(lead))
        return false;
    for (const char c : found.sliced(lead.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

QByteArray randomSuffix()
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix;
    for (int i = 0; i < TemporarySuffix; ++i)
        suffix += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    return suffix;
}

// Removes what replacements of the target killed between making their new file
// and renaming it left in the folder `folder`: regular files of this user's
// named as its temporaries, with no other link, that no running replacement
// holds. Nothing else is opened, and only an entry so named is looked at.
void removeStaleTemporaries(int folder, const QByteArray& lead)
{
    DIR* dir = ::fdopendir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return;
    ::rewinddir(dir);
    std::vector<QByteArray> stale;
    while (const struct dirent* entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name, lead))
            stale.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray& name : stale) {
        struct stat named = {};
        if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != ::geteuid() || named.st_nlink != 1)
            continue;
        const Descriptor file(::openat(folder, name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held = {};
        if (!file.isOpen() || ::fstat(file.get(), &held) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file judged, not one put in its place since.
        if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlinkat(folder, name.constData(), 0);
    }
}

// A file with no name in `folder`, readable and writable by its owner only: a
// process killed while writing it leaves nothing behind. -1 with errno set;
// ENOTSUP where the file system or the kernel cannot make one.
int createUnnamed(int folder)
{
    const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Kernels without O_TMPFILE take it for O_DIRECTORY.
    if (fd < 0 && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL))
        errno = ENOTSUP;
    return fd;
}

// A new file `lead`XXXXXX in `folder`, readable and writable by its owner only.
int createNamed(int folder, const QByteArray& lead, QByteArray* name)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tried = lead + randomSuffix();
        const int fd = ::openat(folder, tried.constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = tried;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

QString followLinks(const QString& path, FileError& error, bool refuseBroken)
{
    // What is resolved so far, physical ("" for the root).
    QString done = QDir::isAbsolutePath(path) ? QString() : QDir::currentPath();
    if (done == QLatin1String("/"))
        done.clear();
    QStringList rest = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The first link followed (the one a loop is named by), the last, and how
    // many names of `rest` the targets of links put there.
    QString firstLink;
    QString lastLink;
    QString lastTarget;
    qsizetype fromLink = 0;
    int hops = 0;
    while (!rest.isEmpty()) {
        const QString name = rest.takeFirst();
        const bool linked = fromLink > 0;
        fromLink = qMax<qsizetype>(0, fromLink - 1);
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            done.truncate(qMax(0, done.lastIndexOf(QLatin1Char('/'))));
            continue;
        }
        const QString next = done + QLatin1Char('/') + name;
        struct stat link = {};
        if (::lstat(encoded(next).constData(), &link) != 0) {
            const int reason = errno;
            if (refuseBroken && linked && (reason == ENOENT || reason == ENOTDIR))
                return brokenLink(error, lastLink, lastTarget);
            if (reason == ENOENT && rest.isEmpty())
                return next;
            // Folders still to be made: no link can be on the rest of the way.
            if (reason == ENOENT && refuseBroken)
                return QDir::cleanPath(next + QLatin1Char('/') + rest.join(QLatin1Char('/')));
            return failedWith(error, reason);
        }
        if (!S_ISLNK(link.st_mode)) {
            done = next;
            continue;
        }
        struct stat folder = {};
        if (++hops > 40)
            return refuseBroken ? brokenLink(error, firstLink, QString())
                                : failedWith(error, ELOOP);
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
        const QString written = QFile::decodeName(QByteArray(target, length));
        const QStringList names = written.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        rest = names + rest;
        fromLink = names.size() + fromLink;
        if (firstLink.isEmpty())
            firstLink = next;
        lastLink = next;
        lastTarget = QDir::cleanPath(QDir::isAbsolutePath(written)
                                         ? written
                                         : (done.isEmpty() ? QStringLiteral("/") : done) +
                                               QLatin1Char('/') + written);
        if (QDir::isAbsolutePath(written))
            done.clear();
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

bool makeOwnerOnlyFolders(const QString& folder)
{
    struct stat info = {};
    if (::stat(encoded(folder).constData(), &info) == 0)
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !makeOwnerOnlyFolders(parent))
        return false;
    // mkdir() takes the umask away from the mode it is given; fchmod() does not.
    if (::mkdir(encoded(folder).constData(), 0700) != 0)
        return errno == EEXIST;
    return ::chmod(encoded(folder).constData(), 0700) == 0;
}

ReplaceStep::ReplaceStep(const QString& target, const Keep& keep)
{
    const QFileInfo info(target);
    m_folderPath = info.path();
    m_targetName = encoded(info.fileName());
    m_lead = temporaryLead(m_targetName);
    m_folder.reset(::open(encoded(m_folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder the user may write in but not read (a drop box) is reached for
    // its names alone: it can then be neither listed nor synced.
    if (!m_folder.isOpen() && errno == EACCES)
        m_folder.reset(::open(encoded(m_folderPath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.isOpen()) {
        m_errorNumber = errno;
        return;
    }
    // A folder where names can be added but none removed (chattr +a) would
    // keep the new file under its temporary name, unable to rename it or take
    // it away: none is made.
    int flags = 0;
    if (::ioctl(m_folder.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0) {
        m_errorNumber = EPERM;
        return;
    }
    removeStaleTemporaries(m_folder.get(), m_lead);
    m_file.reset(createUnnamed(m_folder.get()));
    if (!m_file.isOpen() && errno == ENOTSUP)
        m_file.reset(createNamed(m_folder.get(), m_lead, &m_name));
    if (!m_file.isOpen()) {
        m_errorNumber = errno;
        return;
    }
    // Held while the file is being made: removeStaleTemporaries() leaves it alone.
    ::flock(m_file.get(), LOCK_EX);
    if (keep(m_file.get())) {
        m_state = State::Ready;
        return;
    }
    m_errorNumber = errno;
    m_state = State::CannotKeep;
    m_file.reset();
    if (!m_name.isEmpty())
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
}

ReplaceStep::~ReplaceStep()
{
    if (m_file.isOpen() && !m_name.isEmpty())
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
}

// Gives the unnamed new file its temporary name; false with errno set.
bool ReplaceStep::name()
{
    if (!m_name.isEmpty())
        return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.get());
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tried = m_lead + randomSuffix();
        // Through /proc for an ordinary user; without /proc, the empty path
        // needs a right that root has.
        int done = ::linkat(AT_FDCWD, self.constData(), m_folder.get(), tried.constData(),
                            AT_SYMLINK_FOLLOW);
        if (done != 0 && errno == ENOENT)
            done = ::linkat(m_file.get(), "", m_folder.get(), tried.constData(), AT_EMPTY_PATH);
        if (done == 0) {
            m_name = tried;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

WriteResult ReplaceStep::finish(WriteResult result, const FileReplace::Content& content,
                                const Check& check)
{
    FileReplace::Sink sink(m_file.get());
    errno = 0;
    const bool written = content(sink) && ::fsync(m_file.get()) == 0;
    if (!written || !name() || (check && !check(m_file.get())) ||
        ::renameat(m_folder.get(), m_name.constData(), m_folder.get(), m_targetName.constData()) !=
            0) {
        const int reason = errno;
        if (!m_name.isEmpty() && ::unlinkat(m_folder.get(), m_name.constData(), 0) != 0)
            result.error.leftover = m_folderPath + QLatin1Char('/') + QFile::decodeName(m_name);
        m_file.reset();
        if (reason == ENOMEM && !written) {
            result.error.kind = FileError::Kind::OutOfMemory;
            result.error.size = sink.size();
        } else if (reason == ECANCELED) {
            // Given up by the caller: the earlier file was never touched.
            result.error.kind = FileError::Kind::GivenUp;
        } else if (reason == 0) {
            failedWith(result.error, EIO);
        } else {
            failedWith(result.error, reason);
        }
        return result;
    }
    // Closed only now, so that the file is held until it has its name; the
    // write errors a close can report were reported by the sync.
    m_file.close();
    // The rename is done: the new content is the file's, synced or not.
    ::fsync(m_folder.get());
    result.ok = true;
    return result;
}
