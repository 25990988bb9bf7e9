// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/SystemRegistry.h"

#include <QSet>
#include <QStringList>

// The registry of a Linux desktop: it knows one value, the system-information
// tool's path, which it looks up on PATH at every query so that a tool installed
// while the program runs is found. Every other key and value is absent.
class DesktopSystemRegistry : public SystemRegistry {
public:
    // Tried in this order; the first one found on PATH wins. A dedicated
    // hardware and system report comes first, then the desktops' own panels.
    static QStringList defaultTools();

    explicit DesktopSystemRegistry(QStringList tools = defaultTools());

    Status open(Root root, const QString& keyName, AccessMask access, Key& key) override;
    Status queryValue(Key key, const QString& valueName, ValueType& type, char* data,
                      quint32& size) override;
    Status close(Key key) override;

private:
    QString findTool() const;

    QStringList m_tools;
    QSet<quintptr> m_openKeys;
    quintptr m_nextKey = 1;
};
