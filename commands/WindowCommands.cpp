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

#include <QFileInfo>

#include <new>
#include <optional>

namespace {

// The editor's text as the document's bytes, or nothing when either cannot
// get its memory: the text taken out of the editor is a copy of two bytes a
// character, and the bytes are given room for two a character (a line end may
// take two).
std::optional<QByteArray> documentBytes(const DocumentWindow& window)
{
    try {
        return DocumentCodePage::fromEditorText(window.editorText());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// The characters of the editor's text that the code page cannot keep; none
// when the copy of the text cannot get its memory, so that the save goes on to
// say it cannot be written for want of memory.
DocumentCodePage::Unkept unkeptCharacters(const DocumentWindow& window)
{
    try {
        return DocumentCodePage::unkeptCharacters(window.editorText());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

WindowCommands::WindowCommands(DocumentState& state, DocumentWindow& window, UserDialogs& dialogs,
                               PasswordStore& store)
    : m_state(state)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_store(store)
{
}

bool WindowCommands::saveEditorText(const QString& path, QByteArrayView lineEnd,
                                    const FileReplace::BeforeItTakesThePlace& before)
{
    // The store holds every document's verifier: a document written over it
    // would take away every password.
    if (m_store.isStoreFile(path)) {
        m_dialogs.messageBox(CommandTexts::WouldReplaceStore.arg(path), UserDialogs::Buttons::Ok,
                             UserDialogs::Icon::Warning);
        return false;
    }
    std::optional<QByteArray> bytes;
    WriteResult written;
    {
        BusyScope busy(m_window);
        bytes = documentBytes(m_window);
        if (bytes)
            written = DocumentFiles::writeSecuredDocument(path, std::move(*bytes), lineEnd, before);
    }
    // Nothing was written: the file is as it was, and the document stays in
    // the editor to be saved once memory is freed.
    if (!bytes) {
        m_dialogs.messageBox(CommandMessages::notSavedForMemory(path, QFileInfo::exists(path)),
                             UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        return false;
    }
    if (!written.ok) {
        m_dialogs.messageBox(CommandMessages::writeFailure(written.error), UserDialogs::Buttons::Ok,
                             UserDialogs::Icon::Warning);
        return false;
    }
    // The loaded file now ends as written (a panel save over it ends it in CR LF).
    if (path == m_state.LineEndPath)
        m_state.LineEnd = lineEnd.toByteArray();
    // ...and is a plain file no more.
    if (path == m_state.PlainPath)
        m_state.PlainPath.clear();
    m_window.textSaved();
    return true;
}

bool WindowCommands::acceptUnkeptCharacters()
{
    DocumentCodePage::Unkept unkept;
    {
        BusyScope busy(m_window);
        unkept = unkeptCharacters(m_window);
    }
    if (unkept.count == 0)
        return true;
    return m_dialogs.messageBox(CommandMessages::unkeptCharacters(unkept.count, unkept.first),
                                UserDialogs::Buttons::YesNoDefaultNo,
                                UserDialogs::Icon::Warning) == UserDialogs::Answer::Yes;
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
