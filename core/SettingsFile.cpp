// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QVariant>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {
namespace {

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A writer killed between creating the lock file and writing its process id into
// it leaves a lock nobody can identify; such a lock is taken over once it is
// older than the stale time, and a writer waits longer than that for it. No
// write holds the lock for more than a fraction of a second.
constexpr int StaleLockMs = 10000;
constexpr int LockTimeoutMs = 2 * StaleLockMs;

// A file reached through a symbolic link is replaced at the link's target, so
// the link stays.
QString resolvedPath(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return filePath;
}

// Takes group and other access away from the folder or file at `path` itself;
// a symbolic link there is left alone, and so is what it leads to. Other mode
// bits (setgid, sticky) are kept.
void narrowNode(const QString& path, int typeFlag)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | typeFlag);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)) &&
        (info.st_mode & 077) != 0)
        (void)::fchmod(fd, info.st_mode & 07700);
    ::close(fd);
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
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()))
        return errno;
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        if (errno != EEXIST)
            return errno;
        narrowNode(folder, O_DIRECTORY);
    }
    if (!QFileInfo::exists(target) || QFileInfo(target).isWritable())
        return std::nullopt;
    return ::access(QFile::encodeName(target).constData(), W_OK) != 0 ? errno : EACCES;
}

// A copy is named after the file it replaces, so that a writer killed before
// its rename leaves something the next writer recognises as its own.
QString copyTemplate(const QString& target)
{
    return target + QStringLiteral(".copy-XXXXXX");
}

const QString CheckedSuffix = QStringLiteral(".written");

// Removes the copies and checked copies of `target` left by writers killed
// before their rename (they hold every entry of the store), with their locks. Called under the
// lock, so no live writer has one.
void removeStaleCopies(const QString& target)
{
    const QFileInfo info(target);
    // The settings writer locks a file it writes with a lock file of its own.
    const QRegularExpression own(QStringLiteral("^%1\\.copy-[A-Za-z0-9]{6}(%2)?(\\.lock)?\\z")
                                     .arg(QRegularExpression::escape(info.fileName()),
                                          QRegularExpression::escape(CheckedSuffix)));
    const QDir folder = info.absoluteDir();
    const QString pattern = info.fileName() + QStringLiteral(".copy-*");
    for (const QFileInfo& left :
         folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!left.isSymLink() && own.match(left.fileName()).hasMatch())
            QFile::remove(left.absoluteFilePath());
    }
}

// A failure with the system's reason for `errorNumber`, none for 0.
WriteResult failure(FileError::Kind kind, const QString& path, int errorNumber)
{
    return {false,
            FileError(kind, path, errorNumber != 0 ? qt_error_string(errorNumber) : QString())};
}

// Read as a regular file only, within MaxFileSize: a pipe or device put in the
// file's place since it was looked at is not read, and the error says what it is.
WriteResult copyInto(const QString& path, QFile& copy)
{
    if (QFileInfo::exists(path)) {
        const ReadResult original = RegularFile::readWhole(path, MaxFileSize);
        if (!original.ok)
            return {false, original.error};
        // The file classes' own error text is often no more than "Unknown error":
        // the errno they leave is the reason.
        errno = 0;
        if (copy.write(original.bytes) != original.bytes.size() || !copy.flush())
            return failure(FileError::Kind::System, path, errno);
    }
    copy.close();
    return {true, {}};
}

QHash<QString, QVariant> entriesOf(const QSettings& settings)
{
    QHash<QString, QVariant> entries;
    for (const QString& key : settings.allKeys())
        entries.insert(key, settings.value(key));
    return entries;
}

// Makes the change to the copy and returns every entry the copy should now hold.
// The settings writer gives no reason for a failed write: the errno it leaves
// is the nearest there is.
WriteResult changeCopy(const QString& filePath, const QString& copyPath, const Change& change,
                       QHash<QString, QVariant>& entries)
{
    QSettings settings(copyPath, QSettings::IniFormat);
    // Parses every section now; some are otherwise parsed only when read.
    settings.allKeys();
    if (settings.status() == QSettings::NoError) {
        change(settings);
        errno = 0;
        settings.sync();
    }
    switch (settings.status()) {
    case QSettings::NoError:
        entries = entriesOf(settings);
        return {true, {}};
    case QSettings::FormatError:
        return failure(FileError::Kind::Unparseable, filePath, 0);
    case QSettings::AccessError:
        break;
    }
    return failure(FileError::Kind::System, filePath, errno);
}

// On a full disk the settings writer can report success and leave the file
// empty or cut short, so the written copy is read back before it may replace
// the original. Under a name never read before, it is parsed afresh rather than
// served from the settings cache.
bool holdsExactly(const QString& path, const QHash<QString, QVariant>& expected)
{
    QSettings written(path, QSettings::IniFormat);
    return written.status() == QSettings::NoError && entriesOf(written) == expected;
}

bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

// The change is made to a private copy that then replaces the file in one
// rename. Made in place, a failed write would stay queued in the settings
// cache of this process, served to later reads as if it were on disk and
// flushed by whichever write came next; and a copy under a new name is always
// parsed afresh, so a broken file is always seen.
WriteResult replace(const QString& filePath, const Change& change)
{
    const QString target = resolvedPath(filePath);
    if (const std::optional<int> refused = prepareFolder(filePath, target))
        return failure(FileError::Kind::System, filePath, *refused);

    QLockFile lock(target + QStringLiteral(".lock"));
    lock.setStaleLockTime(StaleLockMs);
    errno = 0;
    if (!lock.tryLock(LockTimeoutMs)) {
        // A lock still held by another writer has no errno of its own.
        const int reason = lock.error() == QLockFile::LockFailedError ? EWOULDBLOCK : errno;
        return failure(FileError::Kind::System, filePath, reason);
    }
    removeStaleCopies(target);

    QTemporaryFile copy(copyTemplate(target));
    errno = 0;
    if (!copy.open())
        return failure(FileError::Kind::System, filePath, errno);
    QHash<QString, QVariant> entries;
    WriteResult changed = copyInto(target, copy);
    if (changed.ok)
        changed = changeCopy(filePath, copy.fileName(), change, entries);
    if (!changed.ok) {
        changed.error.path = filePath;
        return changed;
    }

    QFile::setPermissions(copy.fileName(), OwnerOnlyFile);
    const QString checked = copy.fileName() + CheckedSuffix;
    if (!renameFile(copy.fileName(), checked))
        return failure(FileError::Kind::System, filePath, errno);
    // A copy that does not read back as written has no system reason.
    const bool holds = holdsExactly(checked, entries);
    if (!holds || !renameFile(checked, target)) {
        const int reason = holds ? errno : 0;
        QFile::remove(checked);
        return failure(FileError::Kind::System, filePath, reason);
    }
    return {true, {}};
}

void keepPrivate(const QString& filePath)
{
    narrowNode(filePath, 0);
}

} // namespace SettingsFile
