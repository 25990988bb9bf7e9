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

#include <memory>
#include <new>

namespace {

// The editor's text a piece at a time, with the progress told after each
// piece; it gives up when the user cancels.
DocumentFiles::EditorTextSource piecesWithProgress(const DocumentWindow& window,
                                                   std::unique_ptr<WorkProgress>& progress)
{
    return [&window, &progress](const DocumentFiles::TextPiece& piece) {
        const qint64 total = window.editorTextSize();
        qint64 done = 0;
        return window.editorTextPieces([&](QStringView text) {
            if (!piece(text))
                return false;
            done += text.size();
            return !progress || progress->advance(done, total);
        });
    };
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
                                    const FileReplace::BeforeItTakesThePlace& before,
                                    AskUnkept askUnkept)
{
    // The store holds every document's verifier: a document written over it
    // would take away every password.
    if (m_store.isStoreFile(path)) {
        m_dialogs.messageBox(CommandTexts::WouldReplaceStore.arg(path), UserDialogs::Buttons::Ok,
                             UserDialogs::Icon::Warning);
        return false;
    }
    // One pass over the editor's text encodes, counts and writes it; the
    // question about unkept characters comes once it is in the new file,
    // before that takes the earlier one's place.
    WriteResult written;
    {
        BusyScope busy(m_window);
        std::unique_ptr<WorkProgress> progress = m_window.startWork(CommandTexts::Saving.arg(path));
        const DocumentFiles::AcceptUnkept accept = [&](const DocumentCodePage::Unkept& unkept) {
            if (askUnkept == AskUnkept::No)
                return true;
            progress.reset();
            m_window.setBusy(false);
            const bool yes = askAboutUnkept(unkept);
            m_window.setBusy(true);
            return yes;
        };
        try {
            written = DocumentFiles::writeSecuredText(path, piecesWithProgress(m_window, progress),
                                                      lineEnd, accept, before);
        } catch (const std::bad_alloc&) {
            written.error.kind = FileError::Kind::OutOfMemory;
        }
    }
    if (!written.ok) {
        // Nothing was written: the file is as it was, and the document stays
        // in the editor to be saved once memory is freed.
        if (written.error.kind == FileError::Kind::OutOfMemory)
            m_dialogs.messageBox(CommandMessages::notSavedForMemory(path, QFileInfo::exists(path)),
                                 UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
        // Cancelled or declined: the user knows, and the earlier file is whole.
        else if (written.error.kind != FileError::Kind::GivenUp)
            m_dialogs.messageBox(CommandMessages::writeFailure(written.error),
                                 UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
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
    DocumentCodePage::EditorTextEncoder counter;
    bool counted = false;
    {
        BusyScope busy(m_window);
        std::unique_ptr<WorkProgress> progress = m_window.startWork(CommandTexts::Checking);
        QByteArray scratch;
        counted = piecesWithProgress(m_window, progress)([&](QStringView piece) {
            counter.encode(piece, scratch);
            scratch.resize(0);
            return true;
        });
        counter.finish(scratch);
    }
    if (!counted)
        return false;
    return counter.unkept().count == 0 || askAboutUnkept(counter.unkept());
}

bool WindowCommands::askAboutUnkept(const DocumentCodePage::Unkept& unkept)
{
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
