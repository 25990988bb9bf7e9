// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QHash>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

// Qt's settings reader as the oracle of the store's own reading of settings
// text: what it reads, and which of its values are text.

// A value as text, when Qt's settings read it as text (a list is its parts
// joined with ",", as the store reads it).
inline std::optional<QString> qtValueAsText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return std::nullopt;
}

// Every key and value of `settings`, as Qt reads them.
inline QHash<QString, QVariant> qtValues(QSettings& settings)
{
    QHash<QString, QVariant> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

inline const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// Whether this platform's settings reader skips a UTF-8 byte order mark, as
// Qt's does from 6.8 on (Debian 13). 6.4 (Debian 12) skips it only to tell
// whether the first line is a heading, and reads it as a line of its own
// before the first heading.
inline bool qtSkipsByteOrderMark()
{
    static const bool skips = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mark.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(ByteOrderMark + "[a]\nk=1\n") < 0)
            return false;
        file.close();
        QSettings settings(path, QSettings::IniFormat);
        // Sections are parsed lazily; reading every key makes the status final.
        settings.allKeys();
        return settings.value(QStringLiteral("a/k")).toString() == QStringLiteral("1") &&
               settings.status() == QSettings::NoError;
    }();
    return skips;
}

// `text` for this platform's reader, as the newer reader sees it: the store
// reads a byte order mark as Qt 6.8 does (it skips it), so that a store either
// release reads opens on both. Where the platform's reader is older, the mark
// becomes an empty line: taking it off alone would let the older reader skip
// a second mark behind it, which the newer one reads as part of the first line.
inline QByteArray asTheNewerReaderSeesIt(const QByteArray& text)
{
    if (text.startsWith(ByteOrderMark) && !qtSkipsByteOrderMark())
        return '\n' + text.sliced(ByteOrderMark.size());
    return text;
}
