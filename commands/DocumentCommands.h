// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCommands.h"

#include <optional>
#include <QByteArray>
#include <QDir>
#include <QString>

class OpenFileDialog;

// Load, Open and Save of the Fichier menu.
class DocumentCommands : private WindowCommands {
public:
    using WindowCommands::WindowCommands;

    void load();
    void open();
    void save();
    // Load and Open of a file chosen elsewhere than in the dialog (dropped on
    // the window, named on the command line): the steps after the dialog, with
    // the file named as the dialog names it (dialogPath), so that the title,
    // the store key and Save all name it as when it was chosen there.
    void load(const QString& path);
    void open(const QString& path);

    // `path` as the file dialog gives it: absolute (a relative path is taken in
    // `folder`) and clean, without "." or ".." steps or doubled or final
    // separators. A ".." takes away the name before it as written, even where
    // that name is a symbolic link. The empty path stays empty.
    static QString dialogPath(const QString& path, const QString& folder = QDir::currentPath());

private:
    // What the password gate decided about a document.
    struct GateDecision {
        enum class Outcome {
            Unprotected, // the store has no password for it (or it was taken off meanwhile)
            Unlocked,    // the user gave its password
            Refused,     // cancelled, or the entry cannot be checked or read again
            StoreUnread, // the store could not be read at all: nothing was asked
        };
        Outcome outcome = Outcome::StoreUnread;
        QString verifier; // the entry the password was checked against, when Unlocked
        QString refusal;  // what to show when the document is not opened; nothing for a cancel
        bool opens() const
        {
            return outcome == Outcome::Unprotected || outcome == Outcome::Unlocked;
        }
    };
    // Whether the gate lets the title paint before its first message covers
    // the window, for a command that has not done so itself.
    enum class PaintTitle { AlreadyDone, BeforeAsking };

    // How a Load ended that did not show its document: what to show, or that
    // the user cancelled it, which changes nothing.
    struct LoadFailure {
        QString message;
        bool cancelled = false;
    };
    // The steps of a Load of `path`; how it ended when the text is not shown.
    std::optional<LoadFailure> loadSteps(const QString& path);
    // Shows the Load dialog; false when it is cancelled.
    bool chooseSecuredDocument(OpenFileDialog& comm);
    // Names the chosen file in the title and in DocPath, and lets the title paint.
    void nameLoadedDocument(const QString& fileName);
    // Ends a Load that failed or was cancelled, showing `message` if there is one.
    void abandonLoad(const QString& message);
    // The gate of the document whose store key is `key`: reads its store entry
    // and, when it has a password, reads it again, shows the information
    // message and asks until the answer verifies against the entry read again.
    // An entry that no answer could verify is refused before anything is asked.
    GateDecision passwordGate(const QString& key, PaintTitle paint);
    // The share of a Load's progress the read takes: one part in ReadShare,
    // the rest building the text.
    static constexpr qint64 ReadShare = 10;
    enum class Shown { Yes, Cancelled, NoMemory };
    // Puts a read document's bytes into the editor as text, a slice at a time,
    // wiping and letting go of each slice once it is in; `label` names the
    // work while it runs. Cancelled by the user or without memory for the
    // text, the editor keeps its earlier text and `bytes` is left to wipe.
    Shown showDocument(QByteArray& bytes, const QString& label);
};
