// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/GetKeyValue.h"

#include <QByteArray>
#include <QFile>

namespace {
// Query and read rights together with the rights to change the key; the store
// has no write operation, so only reading comes of it.
constexpr SystemRegistry::AccessMask KeyAccess = 0x2003F;
constexpr quint32 BufferSize = 1024;
} // namespace

bool GetKeyValue(SystemRegistry& registry, SystemRegistry::Root KeyRoot, const QString& KeyName,
                 const QString& SubKeyRef, QString& KeyVal)
{
    using Status = SystemRegistry::Status;

    SystemRegistry::Key hKey = SystemRegistry::Key::NoKey;
    SystemRegistry::ValueType KeyValType = SystemRegistry::ValueType::None;
    QByteArray tmpVal(BufferSize, '\0');
    quint32 KeyValSize = BufferSize;

    const auto fail = [&] {
        KeyVal.clear();
        registry.close(hKey); // a key that never opened is refused harmlessly
        return false;
    };

    if (registry.open(KeyRoot, KeyName, KeyAccess, hKey) != Status::Success)
        return fail();
    if (registry.queryValue(hKey, SubKeyRef, KeyValType, tmpVal.data(), KeyValSize) !=
        Status::Success)
        return fail();

    // The stored length counts the terminating zero when the writer included it.
    const qsizetype n = qMin<qsizetype>(KeyValSize, BufferSize);
    if (n > 0 && tmpVal.at(n - 1) == '\0')
        tmpVal.truncate(n - 1);
    else
        tmpVal.truncate(n);

    // Both values this program reads are paths; anything but text cannot be one.
    if (KeyValType != SystemRegistry::ValueType::Text)
        return fail();
    KeyVal = QFile::decodeName(tmpVal);

    registry.close(hKey);
    return true;
}
