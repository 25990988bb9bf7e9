// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/SystemRegistry.h"

#include <cstring>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

// A registry that answers from a table of keys and values, with the real
// store's buffer rules, and keeps a record of how it was used.
class TableRegistry : public SystemRegistry {
public:
    // The bytes are stored as given, so a text's terminating NUL has to be part of them.
    struct Value {
        ValueType type;
        QByteArray bytes;
    };

    // Replaces a value of the same name. Key and value names are folded to upper case here and on
    // lookup, so case never matters.
    TableRegistry& set(Root root, const QString& key, const QString& name, Value value)
    {
        m_keys[keyId(root, key)][name.toUpper()] = std::move(value);
        return *this;
    }
    // Adds the terminating NUL: "abc" is stored, and later reported, as 4 bytes.
    TableRegistry& setText(Root root, const QString& key, const QString& name,
                           const QByteArray& text)
    {
        return set(root, key, name, {ValueType::Text, text + '\0'});
    }
    // A key that exists but holds no values.
    TableRegistry& addKey(Root root, const QString& key)
    {
        // The subscript alone inserts an empty entry, so open succeeds while queryValue answers
        // NotFound.
        m_keys[keyId(root, key)];
        return *this;
    }

    Status open(Root root, const QString& keyName, AccessMask access, Key& key) override
    {
        // Recorded before the lookup, so failed opens are logged too.
        accessMasks << access;
        key = Key::NoKey;
        if (!m_keys.contains(keyId(root, keyName)))
            return Status::NotFound;
        // Handles start at 1 and are not reused, so a closed one stays invalid.
        const quintptr handle = m_nextHandle++;
        m_open[handle] = keyId(root, keyName);
        ++opened;
        key = Key{handle};
        return Status::Success;
    }

    // size carries the buffer's room in and the value's length out. Offering 2 bytes for a 4-byte
    // value gives MoreData with size 4 and nothing copied.
    Status queryValue(Key key, const QString& valueName, ValueType& type, char* data,
                      quint32& size) override
    {
        offeredSizes << size;
        // True when a buffer was passed and all of its offered bytes were NUL on entry.
        offeredZeroed << (data != nullptr && QByteArray(data, size).count('\0') == qsizetype(size));
        if (!m_open.contains(quintptr(key)))
            return Status::InvalidHandle;
        const auto& values = m_keys[m_open[quintptr(key)]];
        const auto found = values.find(valueName.toUpper());
        if (found == values.end())
            return Status::NotFound;
        type = found->type;
        const quint32 room = size;
        size = quint32(found->bytes.size());
        if (room < size)
            return Status::MoreData;
        std::memcpy(data, found->bytes.constData(), size);
        return Status::Success;
    }

    Status close(Key key) override
    {
        // Closing a handle twice lands here, as the first close removed it.
        if (m_open.remove(quintptr(key)) == 0) {
            ++refusedCloses;
            return Status::InvalidHandle;
        }
        ++closed;
        return Status::Success;
    }

    qsizetype stillOpen() const { return m_open.size(); }

    QList<AccessMask> accessMasks;
    QList<quint32> offeredSizes;
    QList<bool> offeredZeroed;
    int opened = 0;
    int closed = 0;
    int refusedCloses = 0;

private:
    static QString keyId(Root root, const QString& key)
    {
        // The root number keeps equal key names under different roots apart.
        return QString::number(int(root)) + QLatin1Char(':') + key.toUpper();
    }

    QMap<QString, QHash<QString, Value>> m_keys;
    QHash<quintptr, QString> m_open;
    quintptr m_nextHandle = 1;
};
