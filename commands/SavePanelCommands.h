#pragma once

#include "DocumentState.h"

#include <QString>

class DocumentWindow;
class PasswordStore;
class UserDialogs;

// The "Enregistrer" button of the save panel: a save under the chosen directory
// and name, without a password or with a new one recorded in the store.
class SavePanelCommands {
public:
    SavePanelCommands(DocumentState& state, DocumentWindow& window, UserDialogs& dialogs,
                      PasswordStore& store);

    void panelSave();

    // Dir1's path and Text2's name joined by one "/", with ".sec" appended
    // unless the name already ends in exactly ".sec".
    static QString targetPath(const QString& directory, const QString& name);

private:
    void plainSave();
    void passwordAssignment();
    void protectedSave();
    bool askNewPassword();

    DocumentState& m_state;
    DocumentWindow& m_window;
    UserDialogs& m_dialogs;
    PasswordStore& m_store;
};
