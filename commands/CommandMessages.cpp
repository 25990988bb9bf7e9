// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandMessages.h"

#include "CommandTexts.h"

#include <QLocale>

namespace CommandMessages {
namespace {

// The switch has no default label, so a compiler that checks enum switches can point out a node
// added later. Other, or a value outside the enum, gets the general wording after it.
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
    // Adding one byte less than a mebibyte before the shift does the rounding: 1048576 bytes give
    // 1, and 1048577 give 2.
    return QString::number((bytes + (qint64(1) << 20) - 1) >> 20);
}

} // namespace

// Kinds without a sentence of their own fall to the default, which shows the system's reason.
// Paths and reasons go into one arg call because it fills all markers at once; with chained calls,
// a path containing "%2" would itself be filled in.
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
    default:
        return CommandTexts::CannotRead.arg(error.path, error.reason);
    }
}

namespace {

// What a failed write adds when its new file could not be removed.
QString withLeftover(const QString& message, const FileError& error)
{
    // The addition is filled in on its own and then joined to a finished message, so a "%1" in a
    // path already in that message stays as it is.
    return error.leftover.isEmpty() ? message
                                    : message + CommandTexts::LeftoverNewFile.arg(error.leftover);
}

} // namespace

QString writeFailure(const FileError& error)
{
    switch (error.kind) {
    case FileError::Kind::NotRegular:
        return CommandTexts::NotRegularWrite.arg(error.path, nodeName(error.node));
    case FileError::Kind::NoSafetyCopy:
        // Here keptCopy fills %2 and is the folder meant to receive the copy. In the WrittenInPart
        // text below, it fills %3 and is the copy itself, so the two argument orders must not be
        // aligned.
        return CommandTexts::NoSafetyCopy.arg(error.path, error.keptCopy, error.reason);
    case FileError::Kind::WrittenInPart:
        return CommandTexts::WrittenInPart.arg(error.path, error.reason, error.keptCopy);
    case FileError::Kind::ForeignLink:
        return CommandTexts::ForeignLink.arg(error.path, error.link, error.linkOwner);
    case FileError::Kind::Busy:
        return CommandTexts::SaveBusy.arg(error.path);
    default:
        // The flag picks the text because only CannotWrite tells the user that an earlier file is
        // unchanged. A leftover new file is mentioned on this path alone.
        return withLeftover(
            (error.earlierFileKept ? CommandTexts::CannotWrite : CommandTexts::CannotWriteNew)
                .arg(error.path, error.reason),
            error);
    }
}

// Unlike the read and write versions, this switch names the kinds that share the general sentence
// instead of using a default, so a new kind has to be placed deliberately.
QString storeFailure(const FileError& error)
{
    using Kind = FileError::Kind;
    switch (error.kind) {
    case Kind::Unparseable:
        return CommandTexts::StoreUnparseable.arg(error.path, QString::number(error.line),
                                                  error.flaw == FileError::Flaw::UnclosedHeading
                                                      ? CommandTexts::HeadingNotClosed
                                                      : CommandTexts::LineWithoutEquals);
    case Kind::NotRegular:
        return CommandTexts::StoreNotRegular.arg(error.path, nodeName(error.node));
    case Kind::TooLarge:
        // The shift drops any part of a mebibyte, unlike mebibytes(), so the figure is exact for a
        // limit that is a whole number of them.
        return CommandTexts::StoreTooLarge.arg(error.path, QString::number(error.limit >> 20));
    case Kind::TooManyLines:
        // The French locale is named outright so that the digits are grouped to match the
        // sentence, whatever the system's locale is.
        return CommandTexts::StoreTooManyLines.arg(
            error.path, QLocale(QLocale::French).toString(qlonglong(error.limit)));
    case Kind::LockIsLink:
        return CommandTexts::StoreLockUnusable.arg(error.lockFile, CommandTexts::LockIsLink);
    case Kind::LockNotRegular:
        return CommandTexts::StoreLockUnusable.arg(
            error.lockFile, CommandTexts::LockNotRegular.arg(nodeName(error.node)));
    case Kind::LockNotOwned:
        return CommandTexts::StoreLockUnusable.arg(error.lockFile, CommandTexts::LockNotOwned);
    case Kind::BrokenLink:
        // An empty target selects the sentence for a link that leads back to itself; otherwise the
        // message names the place the link points to.
        if (error.linkTarget.isEmpty())
            return CommandTexts::StoreLinkLoops.arg(error.path, error.link);
        return CommandTexts::StoreLinkLeadsNowhere.arg(error.path, error.link, error.linkTarget);
    case Kind::ForeignLink:
        return CommandTexts::StoreForeignLink.arg(error.path, error.link, error.linkOwner);
    case Kind::NoDocument:
        return CommandTexts::StoreNoDocument.arg(error.path);
    case Kind::OutOfMemory:
        return CommandTexts::StoreOutOfMemory.arg(error.path);
    case Kind::System:
    case Kind::TooShort:
    case Kind::NoSafetyCopy:
    case Kind::WrittenInPart:
    case Kind::Busy:
    case Kind::GivenUp:
        break;
    }
    // Without a reason, the sentence that ends in a colon would have nothing after it, so a
    // shorter one is used.
    return withLeftover(error.reason.isEmpty()
                            ? CommandTexts::StoreInaccessible.arg(error.path)
                            : CommandTexts::StoreInaccessibleBecause.arg(error.path, error.reason),
                        error);
}

QString uncheckablePassword(const QString& documentPath, PasswordStore::Checkable checkable,
                            const QString& storePath, const PasswordStore::Value& entry)
{
    // An entry written before any heading has no section name to show, so the message gives
    // "General" instead.
    const QString section =
        entry.writtenSection.isEmpty() ? CommandTexts::FirstSection : entry.writtenSection;
    // The location sentence is completed first and passed in as %3. Every state except TooCostly
    // is worded as unreadable, so a caller must not come here with a verifier that is checkable.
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

// The count must be at least 1, since 0 would take the plural sentence and name a first character
// that does not exist.
QString unkeptCharacters(qsizetype count, char32_t first)
{
    // A lone surrogate has no glyph of its own; its number says what it is.
    const QString shown = QChar::isSurrogate(first) ? QString(QChar::ReplacementCharacter)
                                                    : QString::fromUcs4(&first, 1);
    // The number is padded to four hexadecimal digits and grows beyond that when needed: 0x3A9
    // gives U+03A9, and 0x1F600 gives U+1F600.
    const QString number =
        QStringLiteral("U+%1").arg(static_cast<uint>(first), 4, 16, QLatin1Char('0')).toUpper();
    if (count == 1)
        return CommandTexts::UnkeptCharacter.arg(shown, number);
    // The count is turned into a string because the arg form that fills several markers at once
    // takes strings.
    return CommandTexts::UnkeptCharacters.arg(QString::number(count), shown, number);
}

} // namespace CommandMessages
