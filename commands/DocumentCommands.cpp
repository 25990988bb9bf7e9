#include "DocumentCommands.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "CommandSteps.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "UserDialogs.h"

namespace {

using Buttons = UserDialogs::Buttons;
using Icon = UserDialogs::Icon;

} // namespace

DocumentCommands::DocumentCommands(DocumentState& state, DocumentWindow& window,
                                   UserDialogs& dialogs, PasswordStore& store)
    : m_state(state)
    , m_window(window)
    , m_dialogs(dialogs)
    , m_store(store)
{
}

void DocumentCommands::load()
{
    // Any failure leaves the window naming no document; the editor and the
    // Save entry keep what they had.
    const auto abandon = [this](const QString& message = {}) {
        m_window.setTitle(QString::fromLatin1(DocumentWindow::DefaultTitle));
        if (!message.isEmpty())
            m_dialogs.messageBox(message, Buttons::Ok, Icon::Warning);
    };

    OpenFileDialog& comm = m_window.Comm();
    comm.setCancelError(true);
    comm.setDialogTitle(CommandTexts::LoadDialogTitle);
    comm.setFilter(CommandTexts::LoadFilter);
    if (!comm.showOpen())
        return abandon();

    ReadResult document;
    {
        BusyScope busy(m_window);
        document = DocumentFiles::readUnscrambled(comm.fileName());
    }
    if (!document.ok)
        return abandon(CommandMessages::readFailure(document.error));

    m_window.setTitle(comm.fileName());
    m_state.DocPath = m_window.title();
    // Lets the new title paint before a password prompt covers the window.
    m_dialogs.pumpEvents();

    PasswordStore::Value entry = m_store.read(m_state.DocPath);
    if (!entry.ok)
        return abandon(CommandMessages::storeFailure(entry.error));
    m_state.PassWord = entry.verifier;
    if (!m_state.PassWord.isEmpty()) {
        entry = m_store.read(m_state.DocPath);
        if (!entry.ok)
            return abandon(CommandMessages::storeFailure(entry.error));
        m_state.PassWord = entry.verifier;
        m_dialogs.messageBox(CommandTexts::DocumentHasPassword, Buttons::Ok, Icon::Information);
        if (!CommandSteps::askUntilVerified(m_window, m_dialogs, CommandTexts::AskPassword,
                                            m_state.PassWord))
            return abandon();
    }

    if (!DocumentFiles::dropStoredLineEnd(document.bytes)) {
        FileError tooShort{FileError::Kind::TooShort, m_state.DocPath, {}};
        return abandon(CommandMessages::readFailure(tooShort));
    }
    QString text;
    {
        BusyScope busy(m_window);
        text = DocumentCodePage::toEditorText(document.bytes);
        document.bytes = QByteArray();
        m_window.setEditorText(std::move(text));
    }
    m_window.enableSave();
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
    m_window.setTitle(comm.fileName());
    BusyScope busy(m_window);
    QString text = DocumentCodePage::toEditorText(document.bytes);
    document.bytes = QByteArray();
    m_window.setEditorText(std::move(text));
}

void DocumentCommands::save()
{
    const QString path = m_window.title();
    if (path == QLatin1String(DocumentWindow::DefaultTitle)) {
        m_dialogs.messageBox(CommandTexts::NoDocumentToSave, Buttons::Ok, Icon::Information);
        return;
    }
    CommandSteps::saveEditorText(m_window, m_dialogs, path);
}
