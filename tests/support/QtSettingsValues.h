// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSettings>
#include <QStringList>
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
