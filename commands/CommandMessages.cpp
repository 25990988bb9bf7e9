// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandMessages.h"

#include "CommandTexts.h"
#include "SettingsFile.h"

#include <QLocale>

namespace CommandMessages {
namespace {

// The switch has no default, so a compiler can warn when a new node kind is not handled. Other
// leaves the switch and gets the general wording.
QString nodeName(FileError::Node node)
{
    switch (node) {
    case FileError::Node::Folder:
        return CommandTexts::NodeFolder;
    case FileError::Node::Pipe:
        return CommandTexts::NodePipe;
    case FileError::Node::Device:
        return CommandTexts::NodeDevice;
    case FileError::Node::Socket:
        return CommandTexts::NodeSocket;
    case FileError::Node::Other:
        break;
    }
    return CommandTexts::NodeOther;
}

// Mebibytes, rounded up: a file a little over the limit never reads as at it.
QString mebibytes(qint64 bytes)
{
    // Adding one less than a mebibyte before the shift rounds up: 1048576 bytes give 1, 1048577
    // give 2, and 0 stays 0.
    return QString::number((bytes + (qint64(1) << 20) - 1) >> 20);
}

} // namespace

// Each case passes the fields its sentence has places for. The values go to a single arg() call,
// which fills all places at once; with chained calls, a path holding "%2" would itself be filled
// in.
QString readFailure(const FileError& error)
{
    switch (error.kind) {
    case FileError::Kind::TooShort:
        return CommandTexts::TooShort.arg(error.path);
    case FileError::Kind::NotRegular:
        return CommandTexts::NotRegularRead.arg(error.path, nodeName(error.node));
    case FileError::Kind::TooLarge:
        return CommandTexts::TooLarge.arg(error.path, mebibytes(error.size),
                                          mebibytes(error.limit));
    case FileError::Kind::OutOfMemory:
        return CommandTexts::OutOfMemory.arg(error.path, mebibytes(error.size));
    // Kinds that have no sentence for reading end here too, with the system's reason.
    default:
        return CommandTexts::CannotRead.arg(error.path, error.reason);
    }
}

QString writeFailure(const FileError& error)
{
    switch (error.kind) {
    case FileError::Kind::NotRegular:
        return CommandTexts::NotRegularWrite.arg(error.path, nodeName(error.node));
    case FileError::Kind::NoSafetyCopy:
        // The order of the arguments differs between this case and the next: here the copy's place
        // is %2 and the reason %3, there the reason comes first. All are strings, so a swap would
        // still compile.
        return CommandTexts::NoSafetyCopy.arg(error.path, error.keptCopy, error.reason);
    case FileError::Kind::WrittenInPart:
        return CommandTexts::WrittenInPart.arg(error.path, error.reason, error.keptCopy);
    case FileError::Kind::ForeignLink:
        return CommandTexts::ForeignLink.arg(error.path, error.link, error.linkOwner);
    case FileError::Kind::Busy:
        return CommandTexts::SaveBusy.arg(error.path);
    default:
        // CannotWrite tells the user that the earlier file is unchanged, so it is chosen only when
        // the error says that file was kept.
        return (error.earlierFileKept ? CommandTexts::CannotWrite : CommandTexts::CannotWriteNew)
            .arg(error.path, error.reason);
    }
}

QString storeFailure(const PasswordStore::Error& error)
{
    switch (error.kind) {
    case PasswordStore::Error::Kind::Unparseable:
        return CommandTexts::StoreUnparseable.arg(error.path);
    case PasswordStore::Error::Kind::NotRegular:
        return CommandTexts::StoreNotRegular.arg(error.path, nodeName(error.node));
    case PasswordStore::Error::Kind::TooLarge:
        return CommandTexts::StoreTooLarge.arg(error.path,
                                               QString::number(SettingsFile::MaxFileSize >> 20));
    case PasswordStore::Error::Kind::TooManyLines:
        // The French locale is named outright, so digit grouping matches the sentence whatever the
        // user's own locale is.
        return CommandTexts::StoreTooManyLines.arg(
            error.path, QLocale(QLocale::French).toString(qlonglong(SettingsFile::MaxLines)));
    case PasswordStore::Error::Kind::LockIsLink:
        // The lock cases name lockPath instead of path, because the sentence tells the user to
        // delete that file; the store's path here would cost them their passwords.
        return CommandTexts::StoreLockUnusable.arg(error.lockPath, CommandTexts::LockIsLink);
    case PasswordStore::Error::Kind::LockNotRegular:
        // The inner phrase is completed first and then becomes %2 of the outer sentence.
        return CommandTexts::StoreLockUnusable.arg(
            error.lockPath, CommandTexts::LockNotRegular.arg(nodeName(error.node)));
    case PasswordStore::Error::Kind::LockNotOwned:
        return CommandTexts::StoreLockUnusable.arg(error.lockPath, CommandTexts::LockNotOwned);
    // Listed instead of a default, so that a new kind can still draw a compiler warning. Both get
    // the general access message below.
    case PasswordStore::Error::Kind::None:
    case PasswordStore::Error::Kind::Access:
        break;
    }
    // The other sentence ends in a colon with the reason on the next line, which an empty reason
    // would leave hanging.
    if (error.reason.isEmpty())
        return CommandTexts::StoreInaccessible.arg(error.path);
    return CommandTexts::StoreInaccessibleBecause.arg(error.path, error.reason);
}

QString uncheckablePassword(const QString& documentPath, PasswordStore::Checkable checkable,
                            const QString& storePath, const PasswordStore::Value& entry)
{
    const QString section =
        entry.writtenSection.isEmpty() ? CommandTexts::FirstSection : entry.writtenSection;
    return CommandTexts::PasswordCannotBeChecked.arg(
        documentPath,
        checkable == PasswordStore::Checkable::TooCostly ? CommandTexts::VerifierTooCostly
                                                         : CommandTexts::VerifierUnreadable,
        CommandTexts::BrokenEntry.arg(entry.writtenKey, section, storePath));
}

QString notShownForMemory(const QString& path, qint64 size)
{
    return CommandTexts::NotShownForMemory.arg(path, mebibytes(size));
}

QString notSavedForMemory(const QString& path, bool fileThere)
{
    return (fileThere ? CommandTexts::NotSavedForMemory : CommandTexts::NotSavedNewForMemory)
        .arg(path);
}

QString unkeptCharacters(qsizetype count, char32_t first)
{
    // A lone surrogate has no glyph of its own; its number says what it is.
    const QString shown = QChar::isSurrogate(first) ? QString(QChar::ReplacementCharacter)
                                                    : QString::fromUcs4(&first, 1);
    // Hexadecimal, padded to at least four digits: 0x3A9 becomes U+03A9, while 0x1F600 keeps its
    // five. The digits come out in lower case, hence toUpper().
    const QString number =
        QStringLiteral("U+%1").arg(static_cast<uint>(first), 4, 16, QLatin1Char('0')).toUpper();
    // The singular sentence has no place for a count. A count of 0 would get the plural one, so
    // callers should pass at least 1.
    if (count == 1)
        return CommandTexts::UnkeptCharacter.arg(shown, number);
    return CommandTexts::UnkeptCharacters.arg(QString::number(count), shown, number);
}

} // namespace CommandMessages
