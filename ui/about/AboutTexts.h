// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The French texts of the About box.
namespace AboutTexts {

// Ends in a space because load() appends the application title straight after it.
inline const QString CaptionPrefix = QStringLiteral("À propos de ");
inline const QString Title = QStringLiteral("Clorvane.");
// The trailing space separates the word from the numbers versionText() appends.
inline const QString VersionPrefix = QStringLiteral("Version ");
inline const QString Description = QStringLiteral(
    "Clorvane enregistre vos documents texte sous une forme brouillée et vous permet de "
    "mettre un mot de passe sur un document : ce programme ne l'ouvre alors qu'une fois "
    "le mot de passe donné. Le brouillage n'est pas un chiffrement.");
// Two lines joined by CR LF.
inline const QString Disclaimer = QStringLiteral("Écrit en C++ et Qt\r\npar l'équipe Clorvane");
inline const QString OkButton = QStringLiteral("OK");
// QPushButton does not draw the ampersand: it makes the next letter the shortcut, here Alt+I.
inline const QString SysInfoButton = QStringLiteral("&Infos système...");

// StartSysInfo shows this one message both when no tool is found and when starting it fails.
inline const QString SysInfoUnavailable =
    QStringLiteral("Les informations système ne sont pas disponibles actuellement");

} // namespace AboutTexts
