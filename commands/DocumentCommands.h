// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WindowCommands.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

// Load, Open and Save of the Fichier menu.
class DocumentCommands : private WindowCommands {
public:
    using WindowCommands::WindowCommands;

    void load();
    void open();
    void save();
    // Load and Open of a file chosen elsewhere than in the dialog (dropped on
    // the window, named on the command line): the steps after the dialog.
    void load(const QString& path);
    void open(const QString& path);

private:
    // Ends a Load that failed or was cancelled, showing `message` if there is one.
    void abandonLoad(const QString& message = {});
    // Sets PassWord from the store entry of DocPath. When the store cannot be
    // read, PassWord is kept and the message to show is returned.
    std::optional<QString> readPassWord();
    // Reads the store entry again into `verifier`; the message to show when the
    // store cannot be read.
    using ReadEntry = std::function<std::optional<QString>(QString& verifier)>;
    // The gate of a document whose store entry is `verifier`: the information
    // message, then the masked prompt until the answer verifies against the
    // entry as `readAgain` finds it when the prompt opens. False when the user
    // cancels, the store cannot be read, or the verifier cannot be checked:
    // `refusal` then says why (nothing for a cancel), and an entry that cannot
    // be checked is refused before anything is asked.
    bool passwordGate(const QString& documentPath, QString verifier, const ReadEntry& readAgain,
                      QString& refusal);
    // Puts a read document's bytes into the editor as text, and lets the bytes
    // go. False, with the editor and `bytes` untouched, when the text cannot
    // get its memory.
    bool showDocument(QByteArray& bytes);
};
