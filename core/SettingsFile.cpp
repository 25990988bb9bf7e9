// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include "Descriptor.h"
#include "RegularFile.h"
#include "ReplaceStep.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {
namespace {

// No write holds the lock for more than a fraction of a second; a writer killed
// while it holds it lets it go at once.
constexpr int LockTimeoutMs = 20000;

// Takes group and other access away from `fd`, open on a node whose status is
// `info`. Other mode bits (setgid, sticky) are kept.
void narrow(int fd, const struct stat& info)
{
    if ((info.st_mode & 077) != 0)
        (void)::fchmod(fd, info.st_mode & 07700);
}

// Narrows the folder at `path` itself; a symbolic link there is left alone, and
// so is what it leads to.
void narrowFolder(const QString& path)
{
    constexpr int Flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_DIRECTORY;
    const Descriptor fd(::open(QFile::encodeName(path).constData(), Flags));
    struct stat info {};
    if (fd.isOpen() && ::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode))
        narrow(fd.get(), info);
}

// Narrows the regular file at `path` itself; a symbolic link there is left
// alone, and so is what it leads to, and anything else is not even opened.
void narrowFile(const QString& path)
{
    const CheckedFile file = openRegular(QFile::encodeName(path), O_RDONLY | O_NOFOLLOW);
    if (file.outcome == CheckedFile::Outcome::Opened)
        narrow(file.fd.get(), file.info);
}

// Makes the store's folder if need be, owner-only from the start, and narrows
// it when it is already there as a folder of its own. Nothing when the file can
// be written at `target`, else the errno of why not (0 when none was given).
// A folder reached through a link, or the folder of a linked file's target,
// belongs to whoever made the link and keeps its mode.
std::optional<int> prepareFolder(const QString& filePath, const QString& target)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    errno = 0;
    if (!makeOwnerOnlyFolders(QFileInfo(folder).absolutePath()))
        return errno;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        if (errno != EEXIST)
            return errno;
        narrowFolder(folder);
    }
    if (!QFileInfo::exists(target) || QFileInfo(target).isWritable())
        return std::nullopt;
    return ::access(QFile::encodeName(target).constData(), W_OK) != 0 ? errno : EACCES;
}

// A failure with the system's reason for `errorNumber`, none for 0.
Outcome failure(FileError::Kind kind, const QString& path, int errorNumber)
{
    Outcome outcome;
    outcome.error =
        FileError(kind, path, errorNumber != 0 ? qt_error_string(errorNumber) : QString());
    return outcome;
}

Outcome succeeded()
{
    Outcome outcome;
    outcome.ok = true;
    return outcome;
}

Outcome refusal(Refusal why, const QString& lockPath = {}, FileError::Node node = {})
{
    Outcome outcome;
    outcome.refusal = why;
    outcome.lockPath = lockPath;
    outcome.error.node = node;
    return outcome;
}

// The lock every writer of a file takes: flock() on a lock file beside it. The
// holder removes the lock file before letting it go, so a writer that locked a
// file no longer at the path locks the one there now instead. A killed holder
// leaves the file, but not the lock.
class FileLock {
public:
    explicit FileLock(QString path)
        : m_path(std::move(path))
    {
    }
    ~FileLock()
    {
        if (!m_fd.isOpen())
            return;
        // Only the lock file this writer holds is removed.
        struct stat now {};
        if (::lstat(name().constData(), &now) == 0 && now.st_dev == m_info.st_dev &&
            now.st_ino == m_info.st_ino)
            ::unlink(name().constData());
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits up to `timeoutMs` for the lock. What sits at the path is looked at
    // before it is opened, opened without following a link and without
    // blocking, and looked at again once open: only a regular file of this
    // user's is a lock file.
    Outcome take(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            Outcome opened = open();
            if (!opened.ok)
                return opened;
            // A lock still held by another writer when the time is up fails
            // with EWOULDBLOCK.
            if (!lockWithin(m_fd.get(), timeoutMs - waited.elapsed())) {
                const int reason = errno;
                m_fd.reset();
                return failure(FileError::Kind::System, m_path, reason);
            }
            struct stat now {};
            if (::lstat(name().constData(), &now) == 0 && now.st_dev == m_info.st_dev &&
                now.st_ino == m_info.st_ino)
                return succeeded();
            m_fd.reset();
            if (waited.elapsed() >= timeoutMs)
                return failure(FileError::Kind::System, m_path, EWOULDBLOCK);
        }
    }

private:
    QByteArray name() const { return QFile::encodeName(m_path); }

    // What the lock path holds, refused as a lock file, or nothing when it can
    // be one.
    std::optional<Outcome> refused(const struct stat& info) const
    {
        if (S_ISLNK(info.st_mode))
            return refusal(Refusal::LockIsLink, m_path);
        if (!S_ISREG(info.st_mode))
            return refusal(Refusal::LockNotRegular, m_path, RegularFile::nodeOf(info.st_mode));
        if (info.st_uid != ::geteuid())
            return refusal(Refusal::LockNotOwned, m_path);
        return std::nullopt;
    }

    Outcome open()
    {
        struct stat seen {};
        if (::lstat(name().constData(), &seen) == 0) {
            if (std::optional<Outcome> no = refused(seen))
                return *no;
        }
        m_fd.reset(::open(name().constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        if (!m_fd.isOpen()) {
            const int reason = errno;
            // Put there since it was looked at.
            if (::lstat(name().constData(), &seen) == 0) {
                if (std::optional<Outcome> no = refused(seen))
                    return *no;
            }
            return failure(FileError::Kind::System, m_path, reason);
        }
        if (::fstat(m_fd.get(), &m_info) != 0)
            return failure(FileError::Kind::System, m_path, errno);
        if (std::optional<Outcome> no = refused(m_info)) {
            m_fd.reset();
            return *no;
        }
        return succeeded();
    }

    QString m_path;
    Descriptor m_fd;
    struct stat m_info {};
};

// The text of the file at `path` (empty when there is none), read as a regular
// file only, within MaxFileSize: a pipe or device put in the file's place since
// it was looked at is not read, and the error says what it is.
ReadResult readText(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {true, {}, {}};
    return RegularFile::readWhole(path, MaxFileSize);
}

// A scan's verdict on a text that does not parse or is too long.
std::optional<Outcome> refusedText(const SettingsText::Scan& scanned, const QString& path)
{
    switch (scanned.status) {
    case SettingsText::Status::Parsed:
        return std::nullopt;
    case SettingsText::Status::Unparseable:
        return failure(FileError::Kind::Unparseable, path, 0);
    case SettingsText::Status::TooManyLines:
        break;
    }
    return refusal(Refusal::TooManyLines);
}

// Whether the file open as `fd` holds exactly `bytes`: on a full disk a write
// can be reported done and the file left short. errno is 0 for a file that
// does not hold them.
bool holdsExactly(int fd, const QByteArray& bytes)
{
    errno = 0;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    QByteArray chunk(qint64(1) << 20, Qt::Uninitialized);
    qsizetype compared = 0;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), static_cast<size_t>(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return compared == bytes.size();
        if (compared + got > bytes.size() ||
            QByteArrayView(chunk.constData(), got) != QByteArrayView(bytes).sliced(compared, got))
            return false;
        compared += got;
    }
}

} // namespace

Node nodeOf(const QString& filePath, FileError::Node& what)
{
    struct stat info {};
    // A path that cannot be looked at is left to the reader or writer to report.
    if (::stat(QFile::encodeName(filePath).constData(), &info) != 0)
        return Node::Absent;
    if (!S_ISREG(info.st_mode)) {
        what = RegularFile::nodeOf(info.st_mode);
        return Node::NotRegular;
    }
    return info.st_size > MaxFileSize ? Node::TooLarge : Node::Regular;
}

Lookup read(const QString& filePath, const QString& group, const QString& key)
{
    Lookup lookup;
    const ReadResult text = readText(filePath);
    if (!text.ok) {
        lookup.error = text.error;
        return lookup;
    }
    const SettingsText::Scan scanned = SettingsText::scan(text.bytes, group, key, MaxLines);
    if (const std::optional<Outcome> refused = refusedText(scanned, filePath)) {
        static_cast<Outcome&>(lookup) = *refused;
        return lookup;
    }
    lookup.ok = true;
    lookup.entry = scanned.entry;
    return lookup;
}

// The change is made to a new file that replaces the file in one rename, once
// it read back as written.
Outcome replace(const QString& filePath, const QString& group, const QString& key,
                const QString& value)
{
    Outcome outcome;
    outcome.error.path = filePath;
    // A link is followed as for a document, but one that leads nowhere is not
    // taken for a store not made yet: replacing it would leave two stores.
    const QString target = followLinks(filePath, outcome.error, true);
    if (target.isEmpty())
        return outcome;
    if (const std::optional<int> refused = prepareFolder(filePath, target))
        return failure(FileError::Kind::System, filePath, *refused);

    FileLock lock(target + QStringLiteral(".lock"));
    if (Outcome locked = lock.take(LockTimeoutMs); !locked.ok) {
        if (locked.refusal == Refusal::None)
            locked.error.path = filePath;
        return locked;
    }

    ReadResult text = readText(target);
    if (!text.ok) {
        Outcome failed;
        failed.error = text.error;
        failed.error.path = filePath;
        return failed;
    }
    const SettingsText::Scan scanned = SettingsText::scan(text.bytes, group, key, MaxLines);
    if (const std::optional<Outcome> refused = refusedText(scanned, filePath))
        return *refused;
    const QByteArray changed = SettingsText::withEntry(text.bytes, scanned, group, key, value);
    // The change holds the entry and one line for each the file had: anything
    // else means the file holds what this writer cannot change safely (a quote
    // left open at its end), and it is not written over.
    const qsizetype added = 1 + (scanned.ownLine < 0 && scanned.ownSectionStart < 0 ? 1 : 0);
    const SettingsText::Scan check = SettingsText::scan(changed, group, key, MaxLines + 2);
    if (check.status == SettingsText::Status::TooManyLines || check.lines > MaxLines)
        return refusal(Refusal::TooManyLines);
    if (check.status != SettingsText::Status::Parsed || !check.entry.present ||
        check.entry.value != value ||
        check.lines != scanned.lines - scanned.entryLines.size() + added)
        return failure(FileError::Kind::Unparseable, filePath, 0);
    text.bytes = QByteArray();

    ReplaceStep step(target, [](int fd) { return ::fchmod(fd, 0600) == 0; });
    if (step.state() != ReplaceStep::State::Ready)
        return failure(FileError::Kind::System, filePath, step.errorNumber());
    WriteResult written;
    written.error.path = filePath;
    written = step.finish(
        std::move(written), [&changed](FileReplace::Sink& sink) { return sink.write(changed); },
        [&changed](int fd) { return holdsExactly(fd, changed); });
    outcome.ok = written.ok;
    outcome.error = written.error;
    return outcome;
}

void keepPrivate(const QString& filePath)
{
    narrowFile(filePath);
    narrowFolder(QFileInfo(filePath).absolutePath());
}

} // namespace SettingsFile
