// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/DesktopSystemRegistry.h"

#include "about/SysInfoRegistryKeys.h"

#include <cstring>
#include <QFile>
#include <QStandardPaths>
#include <utility>

QStringList DesktopSystemRegistry::defaultTools()
{
    return {QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("gnome-system-monitor"), QStringLiteral("mate-system-monitor"),
            QStringLiteral("xfce4-taskmanager")};
}

DesktopSystemRegistry::DesktopSystemRegistry(QStringList tools)
    : m_tools(std::move(tools))
{
}

// One key exists, under LocalMachine, and its name is matched without regard to case. Each
// successful open hands out a new handle, so opening the key twice needs two calls to close().
SystemRegistry::Status DesktopSystemRegistry::open(Root root, const QString& keyName, AccessMask,
                                                   Key& key)
{
    // Set before the checks, so that a failed open leaves NoKey for the caller to pass to close().
    key = Key::NoKey;
    if (root != Root::LocalMachine ||
        keyName.compare(SysInfoRegistryKeys::ToolKey, Qt::CaseInsensitive) != 0)
        return Status::NotFound;
    // Counting from 1 keeps handles apart from NoKey, which is 0.
    const quintptr handle = m_nextKey++;
    m_openKeys.insert(handle);
    key = Key{handle};
    return Status::Success;
}

SystemRegistry::Status DesktopSystemRegistry::queryValue(Key key, const QString& valueName,
                                                         ValueType& type, char* data, quint32& size)
{
    type = ValueType::None;
    if (!m_openKeys.contains(quintptr(key)))
        return Status::InvalidHandle;
    if (valueName.compare(SysInfoRegistryKeys::ToolValue, Qt::CaseInsensitive) != 0)
        return Status::NotFound;
    const QString tool = findTool();
    if (tool.isEmpty())
        return Status::NotFound;

    // GetKeyValue undoes this encoding with QFile::decodeName, so the two must stay a pair for
    // accented paths to survive.
    const QByteArray text = QFile::encodeName(tool);
    const auto needed = quint32(text.size() + 1); // with its terminating zero
    type = ValueType::Text;
    const quint32 room = size;
    // Set before the room check, so the caller learns the length even on MoreData.
    // "/usr/bin/hardinfo" has 17 bytes, so size becomes 18.
    size = needed;
    if (data == nullptr || room < needed)
        return Status::MoreData;
    std::memcpy(data, text.constData(), needed); // constData() is zero-terminated
    return Status::Success;
}

SystemRegistry::Status DesktopSystemRegistry::close(Key key)
{
    // remove() tells whether the handle was in the set, so a second close, or closing NoKey, gives
    // InvalidHandle.
    return m_openKeys.remove(quintptr(key)) ? Status::Success : Status::InvalidHandle;
}

// Returns an empty string when none of the tools is on PATH, which queryValue() reports as
// NotFound.
QString DesktopSystemRegistry::findTool() const
{
    for (const QString& name : m_tools) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}
