// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCommands.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "DocumentState.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "SecretText.h"
#include "UserDialogs.h"

WindowCommands::WindowCommands(DocumentState& state, DocumentWindow& window, UserDialogs& dialogs,
                               PasswordStore& store)
    : m_state(state)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_store(store)
{
}

bool WindowCommands::saveEditorText(const QString& path, QByteArrayView lineEnd)
{
    // The store holds every document's verifier: a document written over it
    // would take away every password.
    if (m_store.isStoreFile(path)) {
        m_dialogs.messageBox(CommandTexts::WouldReplaceStore.arg(path), UserDialogs::Buttons::Ok,
                             UserDialogs::Icon::Warning);
        return false;
    }
    WriteResult written;
    {
        BusyScope busy(m_window);
        written = DocumentFiles::writeSecuredDocument(
            path, DocumentCodePage::fromEditorText(m_window.editorText()), lineEnd);
    }
    if (!written.ok) {
        m_dialogs.messageBox(CommandMessages::writeFailure(written.error), UserDialogs::Buttons::Ok,
                             UserDialogs::Icon::Warning);
        return false;
    }
    // The loaded file now ends as written (a panel save over it ends it in CR LF).
    if (path == m_state.LineEndPath)
        m_state.LineEnd = lineEnd.toByteArray();
    return true;
}

bool WindowCommands::askUntilVerified(const QString& prompt, const QString& verifier)
{
    for (;;) {
        UserDialogs::PromptResult answer = m_dialogs.inputPrompt(prompt, UserDialogs::Echo::Masked);
        if (!answer.confirmed)
            return false;
        bool opens = false;
        {
            BusyScope busy(m_window);
            opens = PasswordStore::verify(answer.text, verifier);
        }
        SecretText::wipe(answer.text);
        if (opens)
            return true;
    }
}
