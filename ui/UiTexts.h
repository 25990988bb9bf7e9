#pragma once

#include <QString>

// Every French text the window layer shows itself; the commands keep their own,
// the program's name (CommandTexts::ApplicationTitle) among them.
namespace UiTexts {

inline const QString EditorLabel = QStringLiteral("Entrer Votre Texte Içi :");
inline const QString NameBoxInitialText = QStringLiteral("Entrer içi le nom du fichier");
inline const QString SaveButton = QStringLiteral("Enregistrer");
inline const QString HidePanel = QStringLiteral("Masquer");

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

} // namespace UiTexts
