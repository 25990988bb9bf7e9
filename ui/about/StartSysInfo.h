// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "about/SystemRegistry.h"

class UserDialogs;

// Starts the system-information tool recorded in the registry as a process of
// its own and returns at once; tells the user when there is none or it cannot
// be started.
void StartSysInfo(SystemRegistry& registry, UserDialogs& dialogs);
