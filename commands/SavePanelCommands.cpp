// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavePanelCommands.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "DocumentState.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "SecretText.h"
#include "UserDialogs.h"

#include <optional>

namespace {

using Answer = UserDialogs::Answer;
using Buttons = UserDialogs::Buttons;
using Echo = UserDialogs::Echo;
using Icon = UserDialogs::Icon;

const QString SecuredExtension = QStringLiteral(".sec");

} // namespace

QString SavePanelCommands::targetPath(const QString& directory, const QString& name)
{
    QString path = directory;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += name;
    if (!path.endsWith(SecuredExtension, Qt::CaseSensitive))
        path += SecuredExtension;
    return path;
}

bool SavePanelCommands::isFileName(const QString& name)
{
    // "." and ".." get ".sec" like any other name: "..sec" and "...sec" are
    // files of the folder.
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

void SavePanelCommands::panelSave()
{
    // A path is never cleaned, so a name that climbs or enters folders, or that
    // the system would cut at a NUL, would write one file and record the
    // password under another. It is refused before any question, and the panel
    // stays for the name to be corrected.
    if (!isFileName(m_window.nameText())) {
        m_dialogs.messageBox(CommandTexts::NotAFileName, Buttons::Ok, Icon::Warning);
        return;
    }
    // Asked before the password, which would otherwise be typed for nothing;
    // Non leaves the panel as it is, to go back to the text.
    if (!acceptUnkeptCharacters())
        return;
    const Answer answer =
        m_dialogs.messageBox(CommandTexts::AskPutPassword, Buttons::YesNoCancel, Icon::Question);
    if (answer == Answer::Cancel)
        return;
    if (answer == Answer::Yes)
        passwordAssignment();
    else
        plainSave();
    m_dialogs.pumpEvents();
    m_window.setOuterHeight(DocumentWindow::PanelHiddenHeight);
}

void SavePanelCommands::plainSave()
{
    saveEditorText(targetPath(m_window.directoryPath(), m_window.nameText()));
}

void SavePanelCommands::passwordAssignment()
{
    // Whether a password must be changed depends on the document last loaded,
    // whichever file is about to be written.
    if (!m_state.PassWord.isEmpty()) {
        if (m_dialogs.messageBox(CommandTexts::AskChangePassword, Buttons::YesNo, Icon::Question) !=
            Answer::Yes)
            return;
        if (!askUntilVerified(CommandTexts::AskOldPassword, m_state.PassWord))
            return;
    }
    if (!askNewPassword())
        return;
    protectedSave();
}

bool SavePanelCommands::askNewPassword()
{
    // Asked twice: with a single entry one slip of the finger would lock the
    // user out of the document.
    for (;;) {
        UserDialogs::PromptResult first =
            m_dialogs.inputPrompt(CommandTexts::AskNewPassword, Echo::Masked);
        if (!first.confirmed)
            return false;
        UserDialogs::PromptResult second =
            m_dialogs.inputPrompt(CommandTexts::ConfirmNewPassword, Echo::Masked);
        if (!second.confirmed) {
            SecretText::wipe(first.text);
            return false;
        }
        const bool same = first.text == second.text;
        SecretText::wipe(second.text);
        if (same) {
            m_state.NewPass = std::move(first.text);
            return true;
        }
        SecretText::wipe(first.text);
        m_dialogs.messageBox(CommandTexts::PasswordsDiffer, Buttons::Ok, Icon::Warning);
    }
}

void SavePanelCommands::protectedSave()
{
    const QString target = targetPath(m_window.directoryPath(), m_window.nameText());
    // The entry reaches the disk (the store and its folder synced) once the new
    // document is complete on disk and before it takes the place of the file at
    // `target`: a crash between the two renames leaves that earlier file asking
    // for the new password, never a new protected document that opens without
    // one; a save that fails before then records nothing.
    PasswordStore::Value earlier;
    std::optional<WriteResult> recorded;
    const auto record = [&] {
        earlier = m_store.read(target);
        recorded = m_store.write(target, m_state.NewPass);
    };
    const bool saved = saveEditorText(target, DocumentFiles::CrLf, record);
    SecretText::wipe(m_state.NewPass);
    // The title and the store key move to the new file only once it exists: a
    // later Save must never name a document that was not written.
    if (!saved) {
        // The rename itself failed after the entry was recorded.
        if (recorded && recorded->ok && earlier.ok) {
            const WriteResult putBack = m_store.putBack(target, earlier.verifier);
            if (!putBack.ok)
                m_dialogs.messageBox(CommandTexts::EntryNotPutBack.arg(
                                         target, CommandMessages::storeFailure(putBack.error)),
                                     Buttons::Ok, Icon::Warning);
        }
        return;
    }
    m_window.setTitle(target);
    m_state.DocPath = m_window.title();
    m_dialogs.pumpEvents();
    if (!recorded || !recorded->ok)
        m_dialogs.messageBox(
            CommandTexts::SavedWithoutPassword.arg(
                m_state.DocPath, recorded
                                     ? CommandMessages::storeFailure(recorded->error)
                                     : CommandTexts::StoreInaccessible.arg(m_store.filePath())),
            Buttons::Ok, Icon::Warning);
}
