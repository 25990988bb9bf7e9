#pragma once

#include <QString>

class DocumentWindow;
class UserDialogs;

// Steps that more than one command takes in the same way.
namespace CommandSteps {

// Writes the editor's text as a secured document at `path`; a failure is shown
// to the user with its reason and returns false.
bool saveEditorText(DocumentWindow& window, UserDialogs& dialogs, const QString& path);

// Asks `prompt` (masked) until the answer verifies against `verifier`; false
// when the user cancels. A wrong or empty answer asks again.
bool askUntilVerified(DocumentWindow& window, UserDialogs& dialogs, const QString& prompt,
                      const QString& verifier);

} // namespace CommandSteps
