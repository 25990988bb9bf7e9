// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCommands.h"

#include <QString>

// The "Enregistrer" button of the save panel: a save under the chosen directory
// and name, without a password or with a new one recorded in the store.
class SavePanelCommands : private WindowCommands {
public:
    using WindowCommands::WindowCommands;

    void panelSave();

    // Dir1's path and Text2's name joined by one "/", with ".sec" appended
    // unless the name already ends in exactly ".sec".
    static QString targetPath(const QString& directory, const QString& name);

    // Whether `name` names a file in the directory itself: without "/" or
    // U+0000. Every other name, the empty one, "." and ".." included, is taken
    // as typed.
    static bool isFileName(const QString& name);

private:
    void plainSave();
    void passwordAssignment();
    void protectedSave();
    bool askNewPassword();
};
