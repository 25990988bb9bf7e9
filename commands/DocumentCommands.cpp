// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCommands.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "DocumentState.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "SecretText.h"
#include "UserDialogs.h"

#include <QScopeGuard>

#include <new>

namespace {

using Answer = UserDialogs::Answer;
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
    load(comm.fileName());
}

void DocumentCommands::load(const QString& path)
{
    // A Load given up at the password leaves the document state as it found it.
    const QString previousDocPath = m_state.DocPath;
    const QString previousPassWord = m_state.PassWord;
    ReadResult document;
    // The unscrambled text goes to the editor or is wiped: a protected document
    // whose password was not given must not linger in freed memory.
    const auto wipeDocument = qScopeGuard([&] { SecretText::wipe(document.bytes); });
    {
        BusyScope busy(m_window);
        document = DocumentFiles::readUnscrambled(path);
    }
    if (!document.ok)
        return abandonLoad(CommandMessages::readFailure(document.error));
    const qint64 fileSize = document.bytes.size();

    m_window.setTitle(path);
    // The store key is taken from the title, not the dialog, so that it is
    // always the very path the window names and Save writes to.
    m_state.DocPath = m_window.title();
    // Lets the new title paint before a password prompt covers the window.
    m_dialogs.pumpEvents();

    if (const std::optional<QString> failure = readPassWord())
        return abandonLoad(*failure);
    if (!m_state.PassWord.isEmpty()) {
        QString refusal;
        const auto readAgain = [this](QString& verifier) {
            const std::optional<QString> failure = readPassWord();
            verifier = m_state.PassWord;
            return failure;
        };
        if (!passwordGate(m_state.DocPath, m_state.PassWord, readAgain, refusal)) {
            m_state.DocPath = previousDocPath;
            m_state.PassWord = previousPassWord;
            return abandonLoad(refusal);
        }
    }

    QByteArray lineEnd = DocumentFiles::storedLineEnd(document.bytes);
    if (!DocumentFiles::dropStoredLineEnd(document.bytes))
        return abandonLoad(
            CommandMessages::readFailure({FileError::Kind::TooShort, m_state.DocPath, {}}));
    if (!showDocument(document.bytes)) {
        // The editor keeps the document it had, and so does the state.
        const QString shown = m_state.DocPath;
        m_state.DocPath = previousDocPath;
        m_state.PassWord = previousPassWord;
        return abandonLoad(CommandMessages::notShownForMemory(shown, fileSize));
    }
    // Taken only by a Load that goes through: one given up leaves the ending
    // of the document the editor still holds.
    m_state.LineEndPath = m_state.DocPath;
    m_state.LineEnd = std::move(lineEnd);
    m_state.PlainPath.clear();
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

bool DocumentCommands::passwordGate(const QString& documentPath, QString verifier,
                                    const ReadEntry& readAgain, QString& refusal)
{
    // A verifier that cannot be checked would ask for ever.
    const auto uncheckable = [&](const QString& entry) {
        const PasswordStore::Checkable checkable = PasswordStore::checkable(entry);
        if (checkable == PasswordStore::Checkable::Yes)
            return false;
        refusal = CommandMessages::uncheckablePassword(documentPath, checkable);
        return true;
    };
    if (uncheckable(verifier))
        return false;
    m_dialogs.messageBox(CommandTexts::DocumentHasPassword, Buttons::Ok, Icon::Information);
    // Read again right before asking: the answer is checked against the entry
    // as it stands when the prompt opens, whoever wrote it last.
    QString current;
    if (const std::optional<QString> failure = readAgain(current)) {
        refusal = *failure;
        return false;
    }
    // The password was taken off meanwhile: there is nothing left to ask.
    if (current.isEmpty())
        return true;
    if (uncheckable(current))
        return false;
    return askUntilVerified(CommandTexts::AskPassword, current);
}

void DocumentCommands::open()
{
    OpenFileDialog& comm = m_window.Comm();
    comm.setFilter(CommandTexts::OpenFilter);
    if (!comm.showOpen())
        return;
    open(comm.fileName());
}

void DocumentCommands::open(const QString& path)
{
    ReadResult document;
    // A file kept behind its password is not left in freed memory either.
    const auto wipeDocument = qScopeGuard([&] { SecretText::wipe(document.bytes); });
    {
        BusyScope busy(m_window);
        document = DocumentFiles::readPlainDocument(path);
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
    m_window.setTitle(path);
    const QString key = m_window.title();
    const auto refuse = [&](const QString& message) {
        m_window.setTitle(previousTitle);
        if (!message.isEmpty())
            m_dialogs.messageBox(message, Buttons::Ok, Icon::Warning);
    };
    const PasswordStore::Value entry = m_store.read(key);
    if (!entry.ok)
        return refuse(CommandMessages::storeFailure(entry.error));
    if (!entry.verifier.isEmpty()) {
        // Lets the new title paint before the gate covers the window.
        m_dialogs.pumpEvents();
        const auto readAgain = [&](QString& verifier) -> std::optional<QString> {
            const PasswordStore::Value again = m_store.read(key);
            if (!again.ok)
                return CommandMessages::storeFailure(again.error);
            verifier = again.verifier;
            return std::nullopt;
        };
        QString refusal;
        if (!passwordGate(key, entry.verifier, readAgain, refusal))
            return refuse(refusal);
    }
    if (!showDocument(document.bytes))
        return refuse(CommandMessages::notShownForMemory(key, document.bytes.size()));
    // A plain file has no stored line end: a Save of it, even to the file last
    // loaded, ends it in CR LF.
    m_state.LineEndPath.clear();
    m_state.LineEnd.clear();
    m_state.PlainPath = key;
}

bool DocumentCommands::showDocument(QByteArray& bytes)
{
    BusyScope busy(m_window);
    QString text;
    // The editor text takes twice the bytes' room: a document that the memory
    // left could hold once may not get it.
    try {
        text = DocumentCodePage::toEditorText(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The bytes of a large document are let go before the editor builds its
    // own copy of the text. That copy is not guarded: Qt's text document is
    // not left in a state to go on with when an allocation fails inside it.
    bytes = QByteArray();
    m_window.setEditorText(std::move(text));
    return true;
}

void DocumentCommands::save()
{
    const QString path = m_window.title();
    if (path == CommandTexts::ApplicationTitle) {
        m_dialogs.messageBox(CommandTexts::NoDocumentToSave, Buttons::Ok, Icon::Information);
        return;
    }
    // Every other program would read garbage where the plain file was.
    if (path == m_state.PlainPath &&
        m_dialogs.messageBox(CommandTexts::ScramblePlainFile.arg(path), Buttons::YesNo,
                             Icon::Warning) != Answer::Yes)
        return;
    if (!acceptUnkeptCharacters())
        return;
    const bool loaded = !m_state.LineEndPath.isEmpty() && path == m_state.LineEndPath;
    saveEditorText(path, loaded ? QByteArrayView(m_state.LineEnd) : DocumentFiles::CrLf);
}
