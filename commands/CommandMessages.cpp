#include "CommandMessages.h"

#include "CommandTexts.h"
#include "SettingsFile.h"

namespace CommandMessages {

QString readFailure(const FileError& error)
{
    if (error.kind == FileError::Kind::TooShort)
        return CommandTexts::TooShort.arg(error.path);
    return CommandTexts::CannotRead.arg(error.path, error.reason);
}

QString writeFailure(const FileError& error)
{
    return CommandTexts::CannotWrite.arg(error.path, error.reason);
}

QString storeFailure(const PasswordStore::Error& error)
{
    switch (error.kind) {
    case PasswordStore::Error::Kind::Unparseable:
        return CommandTexts::StoreUnparseable.arg(error.path);
    case PasswordStore::Error::Kind::NotRegular:
        return CommandTexts::StoreNotRegular.arg(error.path);
    case PasswordStore::Error::Kind::TooLarge:
        return CommandTexts::StoreTooLarge.arg(error.path,
                                               QString::number(SettingsFile::MaxFileSize >> 20));
    case PasswordStore::Error::Kind::None:
    case PasswordStore::Error::Kind::Access:
        break;
    }
    return CommandTexts::StoreInaccessible.arg(error.path);
}

QString uncheckablePassword(const QString& documentPath, PasswordStore::Checkable checkable)
{
    return CommandTexts::PasswordCannotBeChecked.arg(
        documentPath, checkable == PasswordStore::Checkable::TooCostly
                          ? CommandTexts::VerifierTooCostly
                          : CommandTexts::VerifierUnreadable);
}

} // namespace CommandMessages
