// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Permission bits of files and folders, as chmod(2) and stat(2) see them. A
// test of a read-only file or folder also needs ChildTest: root ignores modes.

// Sets the mode of `path`; false when it could not.
bool setMode(const QString& path, unsigned mode);

// The permission bits of `path` (07777 at most); ~0u when it cannot be read.
unsigned modeOf(const QString& path);
