#include "CommandMessages.h"

#include "CommandTexts.h"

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
    if (error.kind == PasswordStore::Error::Kind::Unparseable)
        return CommandTexts::StoreUnparseable.arg(error.path);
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
