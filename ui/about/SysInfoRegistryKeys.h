// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the system-information tool is recorded. The first key names the tool
// itself; the second names the folder that holds the tool's executable.
namespace SysInfoRegistryKeys {

inline const QString ToolKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
inline const QString ToolValue = QStringLiteral("PATH");
inline const QString FolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
inline const QString FolderValue = QStringLiteral("MSINFO");
inline const QString ExecutableName = QStringLiteral("\\MSINFO32.EXE");

} // namespace SysInfoRegistryKeys
