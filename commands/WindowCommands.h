// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentFiles.h"

#include <QByteArrayView>
#include <QString>

class DocumentWindow;
class PasswordStore;
class UserDialogs;
struct DocumentState;

// What the commands of the main window work on, and the steps that more than
// one of them takes in the same way.
class WindowCommands {
public:
    WindowCommands(DocumentState& state, DocumentWindow& window, UserDialogs& dialogs,
                   PasswordStore& store);

protected:
    // Whether a save asks about characters the code page cannot keep.
    enum class AskUnkept { No, Yes };

    // Writes the editor's text as a secured document at `path`, ending in
    // `lineEnd`, in one pass; a failure is shown to the user with its reason
    // and returns false. `before` runs once the new file is on disk, before it
    // takes the place of what was at `path`. With AskUnkept::Yes, a text that
    // holds characters the code page has no code for is first asked about as
    // acceptUnkeptCharacters() asks, before anything replaces the file (and
    // before `before`); a no writes nothing. A save the user cancels writes
    // nothing either.
    bool saveEditorText(const QString& path, QByteArrayView lineEnd = DocumentFiles::CrLf,
                        const FileReplace::BeforeItTakesThePlace& before = {},
                        AskUnkept askUnkept = AskUnkept::No);

    // Before a save: when the editor's text holds characters that the
    // document's code page has no code for, says how many and which comes
    // first, and asks whether to save them as "?". False when the user says
    // no, or cancels the count.
    bool acceptUnkeptCharacters();

    // Asks `prompt` (masked) until the answer verifies against `verifier`; false
    // when the user cancels. A wrong or empty answer asks again.
    bool askUntilVerified(const QString& prompt, const QString& verifier);

    bool askAboutUnkept(const DocumentCodePage::Unkept& unkept);

    DocumentState& m_state;
    DocumentWindow& m_window;
    UserDialogs& m_dialogs;
    PasswordStore& m_store;
};
