// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every French text the window layer shows itself; the commands keep their own,
// the program's name (CommandTexts::ApplicationTitle) among them.
namespace UiTexts {

inline const QString EditorLabel = QStringLiteral("Entrer Votre Texte Içi :");
inline const QString NameBoxInitialText = QStringLiteral("Entrer içi le nom du fichier");
inline const QString SaveButton = QStringLiteral("Enregistrer");
inline const QString HidePanel = QStringLiteral("Masquer");
// The button of the progress window of a long Load or Save.
inline const QString CancelWork = QStringLiteral("Annuler");

// What assistive technologies say of each control of the main window.
inline const QString EditorName = QStringLiteral("Texte du document");
inline const QString EditorDescription =
    QStringLiteral("Entrer Votre Texte Içi. Ctrl+Tab passe au panneau d'enregistrement.");
inline const QString DriveListName = QStringLiteral("Lecteur");
inline const QString DriveListDescription =
    QStringLiteral("Le lecteur du dossier où le document sera enregistré.");
inline const QString FolderListName = QStringLiteral("Dossier");
inline const QString FolderListDescription =
    QStringLiteral("Le dossier où le document sera enregistré ; Entrée ouvre le dossier choisi.");
inline const QString NameBoxName = QStringLiteral("Nom du fichier");
inline const QString NameBoxDescription =
    QStringLiteral("Le nom du document, sans « .sec », qui est ajouté. Entrée l'enregistre.");
inline const QString SaveButtonDescription =
    QStringLiteral("Enregistre le document dans le dossier choisi, sous le nom donné.");
inline const QString HidePanelDescription =
    QStringLiteral("Masque le panneau d'enregistrement. Échap fait de même.");

inline const QString FileMenu = QStringLiteral("&Fichier");
inline const QString LoadEntry = QStringLiteral("&Charger un document .sec");
inline const QString OpenEntry = QStringLiteral("Ouvrir");
inline const QString SaveEntry = QStringLiteral("&Enregistrer");
inline const QString SaveAsEntry = QStringLiteral("&Enregistrer Sous");
inline const QString QuitEntry = QStringLiteral("&Quitter");
inline const QString AboutEntry = QStringLiteral("&A propos");

// Standard button texts, used when Qt's own French translation is not installed.
inline const QString YesButton = QStringLiteral("&Oui");
inline const QString NoButton = QStringLiteral("&Non");
inline const QString CancelButton = QStringLiteral("Annuler");
inline const QString OkButton = QStringLiteral("OK");

// %1 is the path.
inline const QString UnreadableDirectory =
    QStringLiteral("Le dossier « %1 » ne peut pas être lu : accès refusé ou dossier absent.");
inline const QString UnreadableDrive = QStringLiteral(
    "Le lecteur « %1 » ne peut pas être lu : il n'est pas prêt ou l'accès est refusé.");

// Quitter while the editor holds edits that were not saved.
inline const QString QuitWithoutSaving =
    QStringLiteral("Le texte a des modifications qui n'ont pas été enregistrées.\n\n"
                   "Quitter sans les enregistrer ?");

// A file dropped on the window while the editor holds edits that were not
// saved. %1 is the file.
inline const QString DropOverUnsavedEdits =
    QStringLiteral("Le texte a des modifications qui n'ont pas été enregistrées.\n\n"
                   "Ouvrir « %1 » à sa place, sans les enregistrer ?");

// A file dropped on the window. %1 is how many were dropped.
inline const QString DropOneFileOnly =
    QStringLiteral("%1 fichiers ont été déposés, mais un seul peut être ouvert à la fois.\n\n"
                   "Rien n'a été ouvert ; déposez-les un par un.");
// %1 is the address.
inline const QString DropNotLocal =
    QStringLiteral("« %1 » n'est pas un fichier de cet ordinateur : il ne peut pas être ouvert."
                   "\n\nRien n'a été ouvert.");

// The command line. %1 is the program as it was started.
inline const QString Usage = QStringLiteral(
    "Utilisation : %1 [FICHIER]\n"
    "Clorvane, éditeur de texte qui garde les documents dans des fichiers .sec brouillés.\n"
    "\n"
    "  FICHIER        un document .sec, chargé comme par « Charger un document .sec »,\n"
    "                 ou tout autre fichier, ouvert comme par « Ouvrir »\n"
    "  -h, --help     affiche cette aide et s'arrête\n"
    "  -v, --version  affiche la version et s'arrête\n");
// %1 is the version.
inline const QString VersionLine = QStringLiteral("Clorvane %1\n");
// %1 is the program as it was started, %2 the option.
inline const QString UnknownOption =
    QStringLiteral("%1 : option inconnue « %2 » ; « %1 --help » donne les options\n");
// %1 is the program as it was started, %2 the address.
inline const QString NotLocalFile =
    QStringLiteral("%1 : « %2 » n'est pas un fichier de cet ordinateur ; rien n'a été ouvert\n");
// %1 is the program as it was started, %2 how many files were named.
inline const QString SeveralFiles =
    QStringLiteral("%1 : un seul fichier peut être ouvert à la fois, et %2 ont été donnés ; "
                   "rien n'a été ouvert\n");

} // namespace UiTexts
