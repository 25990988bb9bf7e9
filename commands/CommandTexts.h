// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every text the commands show or hand to a dialog, in one place. The first
// group are the program's established texts and are kept word for word.
namespace CommandTexts {

// The program's name: the caption of every message box and prompt, and the
// window's title while it names no document.
inline const QString ApplicationTitle = QStringLiteral("Clorvane");

inline const QString LoadDialogTitle = QStringLiteral("Entregistrer Votre Texte");
inline const QString LoadFilter = QStringLiteral("Fichiers Sécurisés(*.sec)|*.sec");
inline const QString OpenFilter = QStringLiteral("Documents (Documents)|*.Txt;*.Doc;*.Inf;*.Ini");
inline const QString DocumentHasPassword =
    QStringLiteral("ce document contient déja un mot de passe, Veuillez la sasir pour y acceder");
inline const QString AskPassword = QStringLiteral("Veuillez taper votre mot de passe :");
inline const QString AskPutPassword =
    QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?");
inline const QString AskChangePassword =
    QStringLiteral("Ce fichier contient déja un mot de passe, voulez vous la changer?");
inline const QString AskOldPassword = QStringLiteral("Veuillez entrer l'encien mot de passe ?");
inline const QString AskNewPassword = QStringLiteral("Veuillez entrer la nouvelle mot de passe?");
inline const QString ConfirmNewPassword =
    QStringLiteral("Veuillez confirmer le nouveau mot de passe :");
inline const QString PasswordsDiffer = QStringLiteral("Les mots de passe ne correspondent pas.");

// %1 is a path, %2 the system's reason.
inline const QString CannotRead = QStringLiteral("Impossible de lire le fichier « %1 » :\n%2");
inline const QString CannotWrite =
    QStringLiteral("Impossible d'enregistrer le document « %1 » :\n%2\n\n"
                   "Le fichier qui s'y trouvait n'a pas été modifié.");
inline const QString WouldReplaceStore =
    QStringLiteral("Impossible d'enregistrer le document « %1 » :\nce fichier est le fichier des "
                   "mots de passe du programme.\n\nIl n'a pas été modifié ; choisissez un autre "
                   "nom pour le document.");
// A save that failed where no file was before: nothing is claimed about one.
inline const QString CannotWriteNew =
    QStringLiteral("Impossible d'enregistrer le document « %1 » :\n%2");
// %1 is a path, %2 what it is (NodeFolder...).
inline const QString NotRegularRead =
    QStringLiteral("« %1 » n'est pas un fichier ordinaire mais %2 : il n'a pas été lu.");
inline const QString NotRegularWrite = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : ce n'est pas un fichier ordinaire mais %2.\n\n"
    "Rien n'y a été écrit.");
inline const QString NodeFolder = QStringLiteral("un dossier");
inline const QString NodePipe = QStringLiteral("un tube nommé");
inline const QString NodeDevice = QStringLiteral("un périphérique");
inline const QString NodeSocket = QStringLiteral("une prise de communication (socket)");
inline const QString NodeOther = QStringLiteral("un objet spécial du système");
// %1 is a path, %2 its size and %3 the limit, in Mio.
inline const QString TooLarge = QStringLiteral(
    "Le fichier « %1 » est trop grand pour l'éditeur : il fait %2 Mio, l'éditeur en accepte "
    "au plus %3 Mio. Il n'a pas été lu.");
// %1 is a path, %2 its size in Mio.
inline const QString OutOfMemory = QStringLiteral(
    "Le fichier « %1 » (%2 Mio) n'a pas pu être lu : la mémoire disponible ne suffit pas.");
// A document read whole whose editor text the memory left cannot hold. %1 is
// a path, %2 its size in Mio.
inline const QString NotShownForMemory = QStringLiteral(
    "Le fichier « %1 » (%2 Mio) n'a pas pu être affiché : la mémoire disponible ne suffit pas "
    "pour en faire le texte de l'éditeur, qui prend deux fois plus de place.\n\n"
    "L'éditeur garde le texte qu'il avait.");
// The editor's text could not be turned into the document's bytes; nothing was
// written. %1 is the document; the second form is for a file not there before.
inline const QString NotSavedForMemory = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : la mémoire disponible ne suffit pas pour "
    "le préparer.\n\nLe fichier qui s'y trouvait n'a pas été modifié, et le texte reste dans "
    "l'éditeur.");
inline const QString NotSavedNewForMemory = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : la mémoire disponible ne suffit pas pour "
    "le préparer.\n\nRien n'a été écrit, et le texte reste dans l'éditeur.");
// %1 is the document, %2 the folder of the copies, %3 the system's reason.
inline const QString NoSafetyCopy = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : il ne peut être écrit qu'à sa place, et son "
    "contenu actuel n'a pas pu être copié d'abord dans « %2 » :\n%3\n\n"
    "Le fichier qui s'y trouvait n'a pas été modifié.");
// %1 is the document, %2 the system's reason, %3 the copy of its earlier content.
inline const QString WrittenInPart =
    QStringLiteral("Impossible d'enregistrer le document « %1 » :\n%2\n\n"
                   "Le document a été écrit en partie. Son contenu d'avant est gardé dans « %3 ».");
// %1 is the document, %2 a symbolic link on its way, %3 the link's owner.
inline const QString ForeignLink = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : « %2 » est un lien symbolique de "
    "l'utilisateur « %3 », dans un dossier partagé où tout le monde peut écrire. Un tel lien "
    "n'est pas suivi : il pourrait mener vers le fichier d'un autre.\n\nRien n'a été écrit.");
// %1 is the document.
inline const QString SaveBusy = QStringLiteral(
    "Impossible d'enregistrer le document « %1 » : il est en train d'être enregistré par une "
    "autre fenêtre ou un autre programme.\n\nRien n'a été écrit ; réessayez dans un instant.");
inline const QString TooShort = QStringLiteral(
    "Le fichier « %1 » n'est pas un document sécurisé : il est trop court pour en contenir un.");
// What a long Load or Save shows while it runs; %1 is the path.
inline const QString Loading = QStringLiteral("Chargement de « %1 »…");
inline const QString Saving = QStringLiteral("Enregistrement de « %1 »…");
inline const QString Checking = QStringLiteral("Vérification du texte avant l'enregistrement…");

inline const QString NoDocumentToSave =
    QStringLiteral("Ce texte n'est encore lié à aucun fichier.\n"
                   "Utilisez « Enregistrer Sous » du menu Fichier pour choisir où l'enregistrer.");

// The spaces inside the quotation marks do not break: a line must not end
// between "«" and the name it quotes.
inline const QString NotAFileName = QStringLiteral(
    "Le nom doit être celui d'un fichier, sans chemin : il ne peut pas contenir «\u00A0/\u00A0» "
    "ou un caractère nul.\n"
    "Rien n'a été enregistré ; corrigez le nom puis cliquez de nouveau sur "
    "«\u00A0Enregistrer\u00A0».");

// %1 is the store file, %2 the number of its first line that does not parse,
// %3 why (one of the two forms below).
inline const QString StoreUnparseable =
    QStringLiteral("Le fichier des mots de passe « %1 » est illisible : sa ligne %2 %3.\n"
                   "Il n'a pas été modifié ; corrigez-le ou déplacez-le.");
inline const QString LineWithoutEquals =
    QStringLiteral("n'est ni une section « [nom] », ni une entrée « clé=valeur », ni un "
                   "commentaire (un commentaire commence par « ; », pas par « # »)");
inline const QString HeadingNotClosed =
    QStringLiteral("ouvre une section par « [ » sans la fermer par « ] »");
// %1 is the store file, %2 the symbolic link on its way, %3 where that link leads.
inline const QString StoreLinkLeadsNowhere = QStringLiteral(
    "Le fichier des mots de passe « %1 » n'a pas pu être lu ou écrit : le lien symbolique "
    "« %2 » mène à « %3 », qui n'existe pas (un disque débranché ?).\n\n"
    "Sans lui, on ne peut pas savoir quels documents ont un mot de passe ; rebranchez le "
    "disque ou corrigez le lien. Le lien n'a pas été modifié.");
// %1 is the store file, %2 the symbolic link on its way.
inline const QString StoreLinkLoops = QStringLiteral(
    "Le fichier des mots de passe « %1 » n'a pas pu être lu ou écrit : le lien symbolique "
    "« %2 » mène, de lien en lien, à lui-même.\n\n"
    "Sans lui, on ne peut pas savoir quels documents ont un mot de passe ; corrigez le lien. "
    "Le lien n'a pas été modifié.");
// %1 is the store file, %2 a symbolic link on its way, %3 the link's owner.
inline const QString StoreForeignLink = QStringLiteral(
    "Le fichier des mots de passe « %1 » n'a pas été modifié : « %2 » est un lien symbolique "
    "de l'utilisateur « %3 », dans un dossier partagé où tout le monde peut écrire. Un tel "
    "lien n'est pas suivi.");
// %1 is the store file.
inline const QString StoreNoDocument = QStringLiteral(
    "Le fichier des mots de passe « %1 » n'a pas été modifié : aucun document n'a été nommé "
    "pour l'entrée.");
inline const QString StoreOutOfMemory = QStringLiteral(
    "Le fichier des mots de passe « %1 » n'a pas été modifié : la mémoire disponible ne suffit "
    "pas pour calculer le vérificateur du mot de passe.");
// Added to a failed write's message when its new file could not be removed
// (a folder where names can be added but none removed). %1 is that file.
inline const QString LeftoverNewFile = QStringLiteral(
    "\n\nLe nouveau contenu reste dans « %1 », que le programme n'a pas pu supprimer (le "
    "dossier n'accepte que des ajouts) : supprimez-le vous-même si vous le pouvez, il "
    "contient tout le texte enregistré.");
// A protected save whose document could not be written after its new entry
// was recorded, and whose earlier entry could not be put back. %1 is the
// document, %2 the store problem.
inline const QString EntryNotPutBack = QStringLiteral(
    "Le document « %1 » n'a pas été enregistré, et l'entrée de son nouveau mot de passe n'a "
    "pas pu être retirée : le fichier qui s'y trouvait s'ouvre maintenant avec ce nouveau mot "
    "de passe.\n\n%2");
inline const QString StoreInaccessible =
    QStringLiteral("Le fichier des mots de passe « %1 » n'a pas pu être lu ou écrit.");
// %1 is the store file, %2 the system's reason.
inline const QString StoreInaccessibleBecause =
    QStringLiteral("Le fichier des mots de passe « %1 » n'a pas pu être lu ou écrit :\n%2");
// %1 is the store file, %2 what it is (NodeFolder...).
inline const QString StoreNotRegular =
    QStringLiteral("Le fichier des mots de passe « %1 » n'est pas un fichier ordinaire mais %2.\n"
                   "Il n'a été ni lu ni modifié ; remplacez-le par un fichier ou déplacez-le.");
// %1 is the store file, %2 the largest size it may have, in MiB.
inline const QString StoreTooLarge =
    QStringLiteral("Le fichier des mots de passe « %1 » est trop grand pour en être un "
                   "(plus de %2 Mio).\n"
                   "Il n'a été ni lu ni modifié ; corrigez-le ou déplacez-le.");
// Ouvrir went on without the store. %1 is what is wrong with it, %2 the file.
inline const QString OpenedWithoutStore =
    QStringLiteral("%1\n\nLe fichier « %2 » est ouvert sans qu'on puisse savoir s'il a un mot "
                   "de passe.");
// %1 is the store file, %2 the most lines it may have.
inline const QString StoreTooManyLines =
    QStringLiteral("Le fichier des mots de passe « %1 » a trop de lignes pour en être un "
                   "(plus de %2).\n"
                   "Il n'a été ni lu ni modifié ; corrigez-le ou déplacez-le.");
// The lock file beside the store, which every write takes first. %1 is the
// lock file, %2 one of the three forms below.
inline const QString StoreLockUnusable =
    QStringLiteral("Le fichier de verrou « %1 » du fichier des mots de passe %2 : il n'a pas "
                   "été utilisé, et rien n'a été écrit.\n"
                   "Supprimez-le ; le programme le refera.");
inline const QString LockIsLink = QStringLiteral("est un lien symbolique");
// %1 is what it is (NodeFolder...).
inline const QString LockNotRegular = QStringLiteral("n'est pas un fichier ordinaire mais %1");
inline const QString LockNotOwned = QStringLiteral("appartient à un autre utilisateur");
// %1 is the document, %2 one of the two reasons below, %3 where the entry is
// (BrokenEntry).
inline const QString PasswordCannotBeChecked =
    QStringLiteral("Le mot de passe du document « %1 » ne peut pas être vérifié : %2\n\n"
                   "%3\n\nLe document n'est pas affiché.");
// %1 is the entry's key as the store file writes it, %2 its section, %3 the
// store file.
inline const QString BrokenEntry =
    QStringLiteral("Cette entrée est la ligne « %1 » de la section [%2] du fichier des mots "
                   "de passe « %3 » ; corrigez-la ou supprimez-la (le document n'aura alors "
                   "plus de mot de passe).");
// The section of the entries written before any section heading.
inline const QString FirstSection = QStringLiteral("General");
inline const QString VerifierUnreadable =
    QStringLiteral("son entrée dans le fichier des mots de passe n'est pas un vérificateur "
                   "de mot de passe reconnu.");
inline const QString VerifierTooCostly =
    QStringLiteral("son vérificateur demande plus de mémoire ou de calcul que ce programme "
                   "n'en accorde à une vérification.");
// %1 is the document, %2 the store problem.
inline const QString SavedWithoutPassword =
    QStringLiteral("Le document a été enregistré dans « %1 », mais son mot de passe n'a pas pu "
                   "être enregistré : le document n'est pas protégé par ce mot de passe.\n\n%2");

// Before a save of a text holding characters the code page has no code for.
// One: %1 is the character, %2 its number (U+03A9). More: %1 is how many, %2
// the first of them and %3 its number.
inline const QString UnkeptCharacter = QStringLiteral(
    "Le texte contient un caractère que les documents .sec ne peuvent pas garder : « %1 » "
    "(%2). Il sera enregistré comme « ? ».\n\nEnregistrer quand même ?");
inline const QString UnkeptCharacters = QStringLiteral(
    "Le texte contient %1 caractères que les documents .sec ne peuvent pas garder, le premier "
    "étant « %2 » (%3). Ils seront enregistrés comme « ? ».\n\nEnregistrer quand même ?");

// Enregistrer to a file that Ouvrir opened as plain text. %1 is the file.
inline const QString ScramblePlainFile = QStringLiteral(
    "« %1 » a été ouvert comme un fichier texte ordinaire. Enregistrer l'écrira brouillé, au "
    "format des documents .sec, à sa place : il ne sera plus lisible comme texte ordinaire, "
    "ni par les autres programmes.\n\nL'enregistrer brouillé quand même ?");

} // namespace CommandTexts
