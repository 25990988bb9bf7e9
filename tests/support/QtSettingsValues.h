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
// Qt's does from 6.8 on (Debian 13); 6.4 (Debian 12) takes it for part of the
// first line.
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
// release reads opens on both; where the platform's reader is older, the
// store's reading is held against Qt's reading of the text without it.
inline QByteArray asTheNewerReaderSeesIt(const QByteArray& text)
{
    if (text.startsWith(ByteOrderMark) && !qtSkipsByteOrderMark())
        return text.sliced(ByteOrderMark.size());
    return text;
}
