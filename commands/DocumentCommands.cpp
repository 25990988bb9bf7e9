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

#include <memory>
#include <new>

namespace {

using Answer = UserDialogs::Answer;
using Buttons = UserDialogs::Buttons;
using Icon = UserDialogs::Icon;

// Puts DocPath and PassWord back as they are now when the scope ends, unless
// it is dismissed first.
[[nodiscard]] auto restoreDocumentKeyOnExit(DocumentState& state)
{
    return qScopeGuard([&state, docPath = state.DocPath, passWord = state.PassWord]() mutable {
        state.DocPath = std::move(docPath);
        state.PassWord = std::move(passWord);
    });
}

} // namespace

void DocumentCommands::load()
{
    OpenFileDialog& comm = m_window.Comm();
    if (!chooseSecuredDocument(comm))
        return abandonLoad(QString());
    load(comm.fileName());
}

QString DocumentCommands::dialogPath(const QString& path, const QString& folder)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

void DocumentCommands::load(const QString& path)
{
    // Every failed step ends the Load at once; the restores and wipes of the
    // steps are done before the window is told. A Load the user cancelled
    // changes nothing: the window gets its title back.
    const QString previousTitle = m_window.title();
    const std::optional<LoadFailure> failure = loadSteps(dialogPath(path));
    if (failure && failure->cancelled)
        m_window.setTitle(previousTitle);
    else if (failure)
        abandonLoad(failure->message);
}

std::optional<DocumentCommands::LoadFailure> DocumentCommands::loadSteps(const QString& path)
{
    DocumentFiles::SecuredDocument document;
    // The unscrambled text goes to the editor or is wiped: a protected document
    // whose password was not given must not linger in freed memory.
    const auto wipeDocument = qScopeGuard([&] { SecretText::wipe(document.text.bytes); });
    bool cancelled = false;
    {
        BusyScope busy(m_window);
        std::unique_ptr<WorkProgress> progress =
            m_window.startWork(CommandTexts::Loading.arg(path));
        document =
            DocumentFiles::readSecuredDocumentWithLineEnd(path, [&](qint64 done, qint64 total) {
                cancelled = !progress->advance(done, total * ReadShare);
                return !cancelled;
            });
    }
    if (cancelled)
        return LoadFailure{{}, true};
    // A file too short to hold its line end is named and gated like any other,
    // and fails only where its text would be shown.
    const bool tooShort = document.text.error.kind == FileError::Kind::TooShort;
    if (!document.text.ok && !tooShort)
        return LoadFailure{CommandMessages::readFailure(document.text.error), false};

    // Given up at the password, cancelled or for want of memory, a Load leaves
    // the secured document's state as it found it; any other failure undoes nothing.
    auto keepDocumentKey = restoreDocumentKeyOnExit(m_state);
    nameLoadedDocument(path);

    const GateDecision gate = passwordGate(m_state.DocPath, PaintTitle::AlreadyDone);
    if (gate.outcome == GateDecision::Outcome::StoreUnread)
        keepDocumentKey.dismiss();
    if (!gate.opens())
        return LoadFailure{gate.refusal, false};
    m_state.PassWord = gate.verifier;

    if (tooShort) {
        keepDocumentKey.dismiss();
        return LoadFailure{
            CommandMessages::readFailure({FileError::Kind::TooShort, m_state.DocPath, {}}), false};
    }
    const qint64 fileSize = document.text.bytes.size() + document.lineEnd.size();
    switch (showDocument(document.text.bytes, CommandTexts::Loading.arg(path))) {
    case Shown::Yes:
        break;
    case Shown::Cancelled:
        return LoadFailure{{}, true};
    case Shown::NoMemory:
        return LoadFailure{CommandMessages::notShownForMemory(m_state.DocPath, fileSize), false};
    }
    keepDocumentKey.dismiss();
    // Taken only by a Load that goes through: one given up leaves the ending
    // of the document the editor still holds.
    m_state.LineEndPath = m_state.DocPath;
    m_state.LineEnd = std::move(document.lineEnd);
    m_state.PlainPath.clear();
    m_window.enableSave();
    return std::nullopt;
}

bool DocumentCommands::chooseSecuredDocument(OpenFileDialog& comm)
{
    comm.setCancelError(true);
    comm.setDialogTitle(CommandTexts::LoadDialogTitle);
    comm.setFilter(CommandTexts::LoadFilter);
    return comm.showOpen();
}

void DocumentCommands::nameLoadedDocument(const QString& fileName)
{
    m_window.setTitle(fileName);
    // The store key is taken from the title, not the dialog, so that it is
    // always the very path the window names and Save writes to.
    m_state.DocPath = m_window.title();
    // Lets the new title paint before a password prompt covers the window.
    m_dialogs.pumpEvents();
}

void DocumentCommands::abandonLoad(const QString& message)
{
    // The window names no document any more; the editor and the Save entry
    // keep what they had.
    m_window.setTitle(CommandTexts::ApplicationTitle);
    if (!message.isEmpty())
        m_dialogs.messageBox(message, Buttons::Ok, Icon::Warning);
}

DocumentCommands::GateDecision DocumentCommands::passwordGate(const QString& key, PaintTitle paint)
{
    using Outcome = GateDecision::Outcome;
    const PasswordStore::Value entry = m_store.read(key);
    if (!entry.ok)
        return {Outcome::StoreUnread, {}, CommandMessages::storeFailure(entry.error)};
    if (entry.verifier.isEmpty())
        return {Outcome::Unprotected, {}, {}};
    if (paint == PaintTitle::BeforeAsking)
        m_dialogs.pumpEvents();
    // Read again before the information message: the answer is checked against
    // the entry as it stands then, whatever happens to the store while the
    // message is up.
    const PasswordStore::Value current = m_store.read(key);
    if (!current.ok)
        return {Outcome::Refused, {}, CommandMessages::storeFailure(current.error)};
    // The password was taken off meanwhile: there is nothing left to ask.
    if (current.verifier.isEmpty())
        return {Outcome::Unprotected, {}, {}};
    // A verifier that cannot be checked would ask for ever.
    const PasswordStore::Checkable checkable = PasswordStore::checkable(current.verifier);
    if (checkable != PasswordStore::Checkable::Yes)
        return {Outcome::Refused,
                {},
                CommandMessages::uncheckablePassword(key, checkable, m_store.filePath(), current)};
    m_dialogs.messageBox(CommandTexts::DocumentHasPassword, Buttons::Ok, Icon::Information);
    if (!askUntilVerified(CommandTexts::AskPassword, current.verifier))
        return {Outcome::Refused, {}, {}};
    return {Outcome::Unlocked, current.verifier, {}};
}

void DocumentCommands::open()
{
    OpenFileDialog& comm = m_window.Comm();
    comm.setFilter(CommandTexts::OpenFilter);
    if (!comm.showOpen())
        return;
    open(comm.fileName());
}

void DocumentCommands::open(const QString& given)
{
    // The store key is the path as the dialog names the file: "./a.txt" and
    // "a//b.txt" ask for the password recorded for the file.
    const QString path = dialogPath(given);
    ReadResult document;
    // A file kept behind its password is not left in freed memory either.
    const auto wipeDocument = qScopeGuard([&] { SecretText::wipe(document.bytes); });
    bool cancelled = false;
    {
        BusyScope busy(m_window);
        std::unique_ptr<WorkProgress> progress =
            m_window.startWork(CommandTexts::Loading.arg(path));
        document = DocumentFiles::readPlainDocument(path, [&](qint64 done, qint64 total) {
            cancelled = !progress->advance(done, total * ReadShare);
            return !cancelled;
        });
    }
    if (cancelled)
        return;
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
    const GateDecision gate = passwordGate(key, PaintTitle::BeforeAsking);
    // A store that cannot be read cannot say whether the file has an entry,
    // and the scrambling keeps no file from another program: the user is
    // told, and the file opened.
    if (gate.outcome == GateDecision::Outcome::StoreUnread)
        m_dialogs.messageBox(CommandTexts::OpenedWithoutStore.arg(gate.refusal, key), Buttons::Ok,
                             Icon::Warning);
    else if (!gate.opens())
        return refuse(gate.refusal);
    const qint64 fileSize = document.bytes.size();
    switch (showDocument(document.bytes, CommandTexts::Loading.arg(path))) {
    case Shown::Yes:
        break;
    case Shown::Cancelled:
        return refuse(QString());
    case Shown::NoMemory:
        return refuse(CommandMessages::notShownForMemory(key, fileSize));
    }
    // A plain file has no stored line end: a Save of it, even to the file last
    // loaded, ends it in CR LF.
    m_state.LineEndPath.clear();
    m_state.LineEnd.clear();
    m_state.PlainPath = key;
}

DocumentCommands::Shown DocumentCommands::showDocument(QByteArray& bytes, const QString& label)
{
    BusyScope busy(m_window);
    std::unique_ptr<WorkProgress> progress = m_window.startWork(label);
    const qint64 total = bytes.size();
    // Each slice is decoded, handed to the editor and wiped, and its memory
    // given back, so that the bytes, their text and the document are never
    // held whole at once.
    qsizetype released = 0;
    const DocumentFiles::EditorTextSource pieces = [&](const DocumentFiles::TextPiece& piece) {
        return DocumentCodePage::toEditorTextInPieces(bytes, [&](QStringView text,
                                                                 qsizetype decoded) {
            if (!piece(text))
                return false;
            SecretText::wipeAndRelease(bytes, released, decoded);
            released = decoded;
            return progress->advance(total + (ReadShare - 1) * qint64(decoded), total * ReadShare);
        });
    };
    // Qt's text document is not left in a state to go on with when an
    // allocation fails inside it; the slices and the bytes are guarded.
    bool shown = false;
    try {
        shown = m_window.setEditorTextInPieces(pieces);
    } catch (const std::bad_alloc&) {
        return Shown::NoMemory;
    }
    if (!shown)
        return Shown::Cancelled;
    bytes = QByteArray();
    return Shown::Yes;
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
        m_dialogs.messageBox(CommandTexts::ScramblePlainFile.arg(path), Buttons::YesNoDefaultNo,
                             Icon::Warning) != Answer::Yes)
        return;
    const bool loaded = !m_state.LineEndPath.isEmpty() && path == m_state.LineEndPath;
    saveEditorText(path, loaded ? QByteArrayView(m_state.LineEnd) : DocumentFiles::CrLf, {},
                   AskUnkept::Yes);
}
