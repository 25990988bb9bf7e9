// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Qt's own French texts for standard buttons and dialogs.
namespace FrenchTranslation {

// Installs the qtbase_fr translation from Qt's translations directory; false
// when it is not there, in which case the dialogs set their button texts themselves.
bool install(QCoreApplication& application);

// True when the installed translations already give "&Yes" its French text.
bool standardButtonsTranslated();

} // namespace FrenchTranslation
