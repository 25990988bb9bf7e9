// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// A read-only store of named values under hierarchical keys, queried the way the
// About box looks for the system-information tool: open a key, read one value
// into a caller's buffer, close the key. The desktop answers it from what is
// installed; tests answer it from a table.
class SystemRegistry {
public:
    enum class Root { LocalMachine, CurrentUser };

    enum class Status {
        Success,
        NotFound,      // no such key or no such value
        MoreData,      // the value is longer than the buffer; size holds its length
        InvalidHandle, // the key was never opened or is already closed
    };

    enum class ValueType { None, Text, Number };

    // An open key; NoKey is what a failed open leaves.
    enum class Key : quintptr { NoKey = 0 };

    // Access rights a caller may ask for when opening a key. The store has no
    // write operation, so asking for more than reading gains nothing.
    using AccessMask = quint32;

    virtual ~SystemRegistry() = default;

    virtual Status open(Root root, const QString& keyName, AccessMask access, Key& key) = 0;

    // Copies the value's bytes into data, which holds size bytes, and sets size
    // to the number of bytes of the value. Text values carry their terminating
    // zero byte in that count, as written by whoever stored them.
    virtual Status queryValue(Key key, const QString& valueName, ValueType& type, char* data,
                              quint32& size) = 0;

    virtual Status close(Key key) = 0;
};
