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

// Makes the store's folder if need be, owner-only from the start, and narrows
// it when it is already there as a folder of its own. Nothing when the file can
// be written at `target`, else the errno of why not (0 when none was given).
// A folder reached through a link, or the folder of a linked file's target,
// belongs to whoever made the link and keeps its mode.
std::optional<int> prepareFolder(const QString& filePath, const QString& target)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    errno = 0;
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0)
        narrowFolder(folder);
    else if (!makeOwnerOnlyFolders(folder))
        return errno;
    if (!QFileInfo::exists(target) || QFileInfo(target).isWritable())
        return std::nullopt;
    return ::access(QFile::encodeName(target).constData(), W_OK) != 0 ? errno : EACCES;
}

// A failure with the system's reason for `errorNumber`, none for 0.
WriteResult failure(FileError::Kind kind, const QString& path, int errorNumber)
{
    WriteResult result;
    result.error =
        FileError(kind, path, errorNumber != 0 ? qt_error_string(errorNumber) : QString());
    return result;
}

WriteResult succeeded()
{
    WriteResult result;
    result.ok = true;
    return result;
}

WriteResult lockRefused(FileError::Kind kind, const QString& lockFile, mode_t mode = 0)
{
    WriteResult result;
    result.error.kind = kind;
    result.error.lockFile = lockFile;
    result.error.node = RegularFile::nodeOf(mode);
    return result;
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
    WriteResult take(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            WriteResult opened = open();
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
    std::optional<WriteResult> refused(const struct stat& info) const
    {
        if (S_ISLNK(info.st_mode))
            return lockRefused(FileError::Kind::LockIsLink, m_path);
        if (!S_ISREG(info.st_mode))
            return lockRefused(FileError::Kind::LockNotRegular, m_path, info.st_mode);
        if (info.st_uid != ::geteuid())
            return lockRefused(FileError::Kind::LockNotOwned, m_path);
        return std::nullopt;
    }

    WriteResult open()
    {
        struct stat seen {};
        if (::lstat(name().constData(), &seen) == 0) {
            if (std::optional<WriteResult> no = refused(seen))
                return *no;
        }
        m_fd.reset(::open(name().constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        if (!m_fd.isOpen()) {
            const int reason = errno;
            // Put there since it was looked at.
            if (::lstat(name().constData(), &seen) == 0) {
                if (std::optional<WriteResult> no = refused(seen))
                    return *no;
            }
            return failure(FileError::Kind::System, m_path, reason);
        }
        if (::fstat(m_fd.get(), &m_info) != 0)
            return failure(FileError::Kind::System, m_path, errno);
        if (std::optional<WriteResult> no = refused(m_info)) {
            m_fd.reset();
            return *no;
        }
        return succeeded();
    }

    QString m_path;
    Descriptor m_fd;
    struct stat m_info {};
};

// Fills `error` for a node whose status is `info` when it is no settings file
// to read: not a regular file, or larger than MaxFileSize.
bool refusedNode(const struct stat& info, FileError& error)
{
    if (!S_ISREG(info.st_mode)) {
        RegularFile::refuseNode(error, info.st_mode);
        return true;
    }
    if (info.st_size <= MaxFileSize)
        return false;
    error.kind = FileError::Kind::TooLarge;
    error.size = info.st_size;
    error.limit = MaxFileSize;
    return true;
}

// Where a settings file is missing, or is reached through a link that leads
// nowhere: an empty text for the first, the link named for the second.
ReadResult missing(const QString& path, int errorNumber)
{
    ReadResult result;
    result.error.path = path;
    if (followLinks(path, result.error, true).isEmpty())
        return result;
    if (errorNumber != ENOENT) {
        result.error = FileError(FileError::Kind::System, path, qt_error_string(errorNumber));
        return result;
    }
    result.ok = true;
    return result;
}

// A descriptor for reading the file whose node is open (O_PATH) as `node`.
// Through /proc it is the very node judged; without /proc the path is opened
// again, and must still name that node.
Descriptor reopen(const Descriptor& node, const QByteArray& name, const struct stat& info,
                  int& errorNumber)
{
    constexpr int Flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(node.get());
    Descriptor file(::open(self.constData(), Flags));
    if (file.isOpen() || errno != ENOENT) {
        errorNumber = errno;
        return file;
    }
    CheckedFile again = openRegular(name, O_RDONLY);
    errorNumber = again.errorNumber;
    if (again.outcome != CheckedFile::Outcome::Opened || again.info.st_dev != info.st_dev ||
        again.info.st_ino != info.st_ino) {
        errorNumber = errorNumber != 0 ? errorNumber : EAGAIN;
        return Descriptor();
    }
    return std::move(again.fd);
}

// The text of the settings file at `path` (empty when there is none), the file
// judged once: its node opened without opening what it is (O_PATH: a pipe or
// a device is never opened as one), its status taken once, and only a regular
// file within MaxFileSize read. A file that is there itself, not through a
// link, and that others may read or write is narrowed when `narrowIt`.
ReadResult readText(const QString& path, bool narrowIt)
{
    const QByteArray name = QFile::encodeName(path);
    Descriptor node(::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!node.isOpen())
        return missing(path, errno);
    struct stat info {};
    if (::fstat(node.get(), &info) != 0)
        return {false, {}, FileError(FileError::Kind::System, path, qt_error_string(errno))};
    const bool linked = S_ISLNK(info.st_mode);
    if (linked) {
        node.reset(::open(name.constData(), O_PATH | O_CLOEXEC));
        if (!node.isOpen())
            return missing(path, errno);
        if (::fstat(node.get(), &info) != 0)
            return {false, {}, FileError(FileError::Kind::System, path, qt_error_string(errno))};
    }
    ReadResult result;
    result.error.path = path;
    if (refusedNode(info, result.error))
        return result;
    int errorNumber = 0;
    const Descriptor file = reopen(node, name, info, errorNumber);
    if (!file.isOpen())
        return {false, {}, FileError(FileError::Kind::System, path, qt_error_string(errorNumber))};
    if (narrowIt && !linked)
        narrow(file.get(), info);
    return RegularFile::readOpened(path, file.get(), info.st_size, MaxFileSize);
}

// A scan's verdict on a text that does not parse or is too long.
std::optional<FileError> refusedText(const SettingsText::Scan& scanned, const QString& path)
{
    switch (scanned.status) {
    case SettingsText::Status::Parsed:
        return std::nullopt;
    case SettingsText::Status::Unparseable: {
        FileError error(FileError::Kind::Unparseable, path, {});
        error.line = scanned.flawLine;
        error.flaw = scanned.flaw;
        return error;
    }
    case SettingsText::Status::TooManyLines:
        break;
    }
    FileError error(FileError::Kind::TooManyLines, path, {});
    error.limit = MaxLines;
    return error;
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

Lookup read(const QString& filePath, const QString& group, const QString& key)
{
    Lookup lookup;
    const ReadResult text = readText(filePath, true);
    if (!text.ok) {
        lookup.error = text.error;
        return lookup;
    }
    // The folder too, as the file: a store left open to others is narrowed
    // when it is first read, not only by the next write.
    narrowFolder(QFileInfo(filePath).absolutePath());
    const SettingsText::Scan scanned = SettingsText::scan(text.bytes, group, key, MaxLines);
    if (const std::optional<FileError> refused = refusedText(scanned, filePath)) {
        lookup.error = *refused;
        return lookup;
    }
    lookup.ok = true;
    lookup.entry = scanned.entry;
    return lookup;
}

// The change is made to a new file that replaces the file in one rename, once
// it read back as written.
WriteResult replace(const QString& filePath, const QString& group, const QString& key,
                    const QString& value)
{
    WriteResult result;
    result.error.path = filePath;
    // A link is followed as for a document, but one that leads nowhere is not
    // taken for a store not made yet: replacing it would leave two stores.
    const QString target = followLinks(filePath, result.error, true);
    if (target.isEmpty())
        return result;
    // Nothing is made beside what is not a store file: not even the lock.
    struct stat seen {};
    if (::stat(QFile::encodeName(target).constData(), &seen) == 0 &&
        refusedNode(seen, result.error))
        return result;
    if (const std::optional<int> refused = prepareFolder(filePath, target))
        return failure(FileError::Kind::System, filePath, *refused);

    FileLock lock(target + QStringLiteral(".lock"));
    if (WriteResult locked = lock.take(LockTimeoutMs); !locked.ok) {
        locked.error.path = filePath;
        return locked;
    }

    ReadResult text = readText(target, false);
    if (!text.ok) {
        result.error = text.error;
        result.error.path = filePath;
        return result;
    }
    const SettingsText::Scan scanned = SettingsText::scan(text.bytes, group, key, MaxLines);
    if (const std::optional<FileError> refused = refusedText(scanned, filePath)) {
        result.error = *refused;
        return result;
    }
    qsizetype added = 0;
    const QByteArray changed =
        SettingsText::withEntry(text.bytes, scanned, group, key, value, &added);
    // The change holds the entry, and one line for each the file had, with
    // the lines added for the entry.
    const SettingsText::Scan check = SettingsText::scan(changed, group, key, MaxLines + 3);
    if (check.status == SettingsText::Status::TooManyLines || check.lines > MaxLines) {
        result.error = FileError(FileError::Kind::TooManyLines, filePath, {});
        result.error.limit = MaxLines;
        return result;
    }
    if (check.status != SettingsText::Status::Parsed || !check.entry.present ||
        check.entry.value != value ||
        check.lines != scanned.lines - scanned.entryLines.size() + added)
        return failure(FileError::Kind::Unparseable, filePath, 0);
    text.bytes = QByteArray();

    ReplaceStep step(target, [](int fd) { return ::fchmod(fd, 0600) == 0; });
    if (step.state() != ReplaceStep::State::Ready)
        return failure(FileError::Kind::System, filePath, step.errorNumber());
    return step.finish(
        std::move(result), [&changed](FileReplace::Sink& sink) { return sink.write(changed); },
        [&changed](int fd) { return holdsExactly(fd, changed); });
}

} // namespace SettingsFile
