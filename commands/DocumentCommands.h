#pragma once

#include "DocumentState.h"

class DocumentWindow;
class PasswordStore;
class UserDialogs;

// Load, Open and Save of the Fichier menu.
class DocumentCommands {
public:
    DocumentCommands(DocumentState& state, DocumentWindow& window, UserDialogs& dialogs,
                     PasswordStore& store);

    void load();
    void open();
    void save();

private:
    DocumentState& m_state;
    DocumentWindow& m_window;
    UserDialogs& m_dialogs;
    PasswordStore& m_store;
};
