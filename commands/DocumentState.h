// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The state a document keeps between commands; the title, the editor text and
// the Save entry live in the window itself.
struct DocumentState {
    QString DocPath;  // store key of the secured document last loaded or saved with a password
    QString PassWord; // the store's value for DocPath, read by the last Load
    QString NewPass;  // the password typed for the next protected save; wiped after it

    // The last two bytes, as they are on disk, of the file at LineEndPath: set by
    // a Load, whatever they are, so that a Save to that file writes them back in
    // place of CR LF and a file that is not a secured document comes back whole.
    QString LineEndPath;
    QByteArray LineEnd;

    // The file the last Ouvrir showed, as plain text: Enregistrer asks before it
    // writes scrambled bytes over it. Cleared once it is written or loaded.
    QString PlainPath;
};
