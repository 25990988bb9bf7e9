// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/StartSysInfo.h"

#include "about/AboutTexts.h"
#include "about/GetKeyValue.h"
#include "about/SysInfoRegistryKeys.h"
#include "UserDialogs.h"

#include <QFileInfo>
#include <QProcess>

void StartSysInfo(SystemRegistry& registry, UserDialogs& dialogs)
{
    using Root = SystemRegistry::Root;

    QString SysInfoPath;
    bool found = GetKeyValue(registry, Root::LocalMachine, SysInfoRegistryKeys::ToolKey,
                             SysInfoRegistryKeys::ToolValue, SysInfoPath);
    if (!found && GetKeyValue(registry, Root::LocalMachine, SysInfoRegistryKeys::FolderKey,
                              SysInfoRegistryKeys::FolderValue, SysInfoPath)) {
        const QString executable = SysInfoPath + SysInfoRegistryKeys::ExecutableName;
        if (QFileInfo::exists(executable)) {
            SysInfoPath = executable;
            found = true;
        }
    }

    // The path is the program itself, never split into arguments, so a folder
    // with spaces in its name starts the right file.
    if (!found || !QProcess::startDetached(SysInfoPath, {}))
        dialogs.messageBox(AboutTexts::SysInfoUnavailable, UserDialogs::Buttons::Ok,
                           UserDialogs::Icon::None);
}
