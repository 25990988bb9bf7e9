#include "DocumentCommands.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "DocumentState.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "UserDialogs.h"

namespace {

using Buttons = UserDialogs::Buttons;
using Icon = UserDialogs::Icon;

} // namespace

void DocumentCommands::load()
{
    OpenFileDialog& comm = m_window.Comm();
    comm.setCancelError(true);
    comm.setDialogTitle(CommandTexts::LoadDialogTitle);
    comm.setFilter(CommandTexts::LoadFilter);
    if (!comm.showOpen())
        return abandonLoad();

    ReadResult document;
    {
        BusyScope busy(m_window);
        document = DocumentFiles::readUnscrambled(comm.fileName());
    }
    if (!document.ok)
        return abandonLoad(CommandMessages::readFailure(document.error));

    m_window.setTitle(comm.fileName());
    // The store key is taken from the title, not the dialog, so that it is
    // always the very path the window names and Save writes to.
    m_state.DocPath = m_window.title();
    // Lets the new title paint before a password prompt covers the window.
    m_dialogs.pumpEvents();

    if (const std::optional<QString> failure = readPassWord())
        return abandonLoad(*failure);
    if (!m_state.PassWord.isEmpty()) {
        // Read again right before asking: the answer is checked against the
        // entry as it stands when the prompt opens, whoever wrote it last.
        if (const std::optional<QString> failure = readPassWord())
            return abandonLoad(*failure);
        QString refusal;
        if (!passwordGate(m_state.DocPath, m_state.PassWord, refusal))
            return abandonLoad(refusal);
    }

    if (!DocumentFiles::dropStoredLineEnd(document.bytes))
        return abandonLoad(
            CommandMessages::readFailure({FileError::Kind::TooShort, m_state.DocPath, {}}));
    showDocument(std::move(document.bytes));
    m_window.enableSave();
}

void DocumentCommands::abandonLoad(const QString& message)
{
    // The window names no document any more; the editor and the Save entry
    // keep what they had.
    m_window.setTitle(CommandTexts::ApplicationTitle);
    if (!message.isEmpty())
        m_dialogs.messageBox(message, Buttons::Ok, Icon::Warning);
}

std::optional<QString> DocumentCommands::readPassWord()
{
    const PasswordStore::Value entry = m_store.read(m_state.DocPath);
    if (!entry.ok)
        return CommandMessages::storeFailure(entry.error);
    m_state.PassWord = entry.verifier;
    return std::nullopt;
}

bool DocumentCommands::passwordGate(const QString& documentPath, const QString& verifier,
                                    QString& refusal)
{
    // A verifier that cannot be checked would ask for ever.
    const PasswordStore::Checkable checkable = PasswordStore::checkable(verifier);
    if (checkable != PasswordStore::Checkable::Yes) {
        refusal = CommandMessages::uncheckablePassword(documentPath, checkable);
        return false;
    }
    m_dialogs.messageBox(CommandTexts::DocumentHasPassword, Buttons::Ok, Icon::Information);
    return askUntilVerified(CommandTexts::AskPassword, verifier);
}

void DocumentCommands::open()
{
    OpenFileDialog& comm = m_window.Comm();
    comm.setFilter(CommandTexts::OpenFilter);
    if (!comm.showOpen())
        return;

    ReadResult document;
    {
        BusyScope busy(m_window);
        document = DocumentFiles::readPlainDocument(comm.fileName());
    }
    if (!document.ok) {
        m_dialogs.messageBox(CommandMessages::readFailure(document.error), Buttons::Ok,
                             Icon::Warning);
        return;
    }

    // A file with a password entry is shown only once its password verifies, as
    // Load does; DocPath and PassWord stay those of the last Load. The window
    // names the file while it asks, and gets its title back when the file is
    // not shown.
    const QString previousTitle = m_window.title();
    m_window.setTitle(comm.fileName());
    const QString key = m_window.title();
    const auto refuse = [&](const QString& message) {
        m_window.setTitle(previousTitle);
        if (!message.isEmpty())
            m_dialogs.messageBox(message, Buttons::Ok, Icon::Warning);
    };
    PasswordStore::Value entry = m_store.read(key);
    if (entry.ok && !entry.verifier.isEmpty()) {
        m_dialogs.pumpEvents();
        // Read again right before asking, as Load does.
        entry = m_store.read(key);
    }
    if (!entry.ok)
        return refuse(CommandMessages::storeFailure(entry.error));
    if (!entry.verifier.isEmpty()) {
        QString refusal;
        if (!passwordGate(key, entry.verifier, refusal))
            return refuse(refusal);
    }
    showDocument(std::move(document.bytes));
}

void DocumentCommands::showDocument(QByteArray bytes)
{
    BusyScope busy(m_window);
    QString text = DocumentCodePage::toEditorText(bytes);
    // The bytes of a large document are let go before the editor builds its
    // own copy of the text.
    bytes = QByteArray();
    m_window.setEditorText(std::move(text));
}

void DocumentCommands::save()
{
    const QString path = m_window.title();
    if (path == CommandTexts::ApplicationTitle) {
        m_dialogs.messageBox(CommandTexts::NoDocumentToSave, Buttons::Ok, Icon::Information);
        return;
    }
    saveEditorText(path);
}
