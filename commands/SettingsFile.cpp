#include "SettingsFile.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QTemporaryFile>
#include <QVariant>

namespace SettingsFile {
namespace {

constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerOnlyDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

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

// Makes the folder if need be and keeps it to its owner; false when the file
// could not be written there.
bool prepareFolder(const QString& target)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileInfo(dir).permissions() & OwnerOnlyDir);
    return !QFileInfo::exists(target) || QFileInfo(target).isWritable();
}

bool copyInto(const QString& path, QFile& copy)
{
    QFile original(path);
    if (original.exists()) {
        if (!original.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = original.readAll();
        if (original.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size() ||
            !copy.flush())
            return false;
    }
    copy.close();
    return true;
}

QHash<QString, QVariant> entriesOf(const QSettings& settings)
{
    QHash<QString, QVariant> entries;
    for (const QString& key : settings.allKeys())
        entries.insert(key, settings.value(key));
    return entries;
}

// Makes the change to the copy and returns every entry the copy should now hold.
QSettings::Status changeCopy(const QString& copyPath, const Change& change,
                             QHash<QString, QVariant>& entries)
{
    QSettings settings(copyPath, QSettings::IniFormat);
    // Parses every section now; some are otherwise parsed only when read.
    settings.allKeys();
    if (settings.status() != QSettings::NoError)
        return settings.status();
    change(settings);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        entries = entriesOf(settings);
    return settings.status();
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

// The change is made to a private copy that then replaces the file in one
// rename. Made in place, a failed write would stay queued in the settings
// cache of this process, served to later reads as if it were on disk and
// flushed by whichever write came next; and a copy under a new name is always
// parsed afresh, so a broken file is always seen.
QSettings::Status replace(const QString& filePath, const Change& change)
{
    const QString target = resolvedPath(filePath);
    if (!prepareFolder(target))
        return QSettings::AccessError;

    QLockFile lock(target + QStringLiteral(".lock"));
    lock.setStaleLockTime(StaleLockMs);
    if (!lock.tryLock(LockTimeoutMs))
        return QSettings::AccessError;

    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    if (!copy.open() || !copyInto(target, copy))
        return QSettings::AccessError;
    QHash<QString, QVariant> entries;
    const QSettings::Status changed = changeCopy(copy.fileName(), change, entries);
    if (changed != QSettings::NoError)
        return changed;

    QFile::setPermissions(copy.fileName(), OwnerOnlyFile);
    const QString checked = copy.fileName() + QStringLiteral(".written");
    if (!renameFile(copy.fileName(), checked))
        return QSettings::AccessError;
    if (!holdsExactly(checked, entries) || !renameFile(checked, target)) {
        QFile::remove(checked);
        return QSettings::AccessError;
    }
    return QSettings::NoError;
}

} // namespace SettingsFile
