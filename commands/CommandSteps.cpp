/*
 * Holds the slow work of the commands, a document write or a password check, inside a BusyScope
 * block that closes before a dialog opens. Both steps report a bool, and a failed write has
 * already been shown by then.
 */
#include "CommandSteps.h"

#include "BusyScope.h"
#include "CommandMessages.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "SecretText.h"
#include "UserDialogs.h"

namespace CommandSteps {

bool saveEditorText(DocumentWindow& window, UserDialogs& dialogs, const QString& path)
{
    // Declared outside the block so that the result outlives the wait cursor.
    WriteResult written;
    {
        BusyScope busy(window);
        written = DocumentFiles::writeSecuredDocument(
            path, DocumentCodePage::fromEditorText(window.editorText()));
    }
    if (!written.ok)
        dialogs.messageBox(CommandMessages::writeFailure(written.error), UserDialogs::Buttons::Ok,
                           UserDialogs::Icon::Warning);
    return written.ok;
}

bool askUntilVerified(DocumentWindow& window, UserDialogs& dialogs, const QString& prompt,
                      const QString& verifier)
{
    for (;;) {
        UserDialogs::PromptResult answer = dialogs.inputPrompt(prompt, UserDialogs::Echo::Masked);
        if (!answer.confirmed)
            return false;
        bool opens = false;
        {
            BusyScope busy(window);
            opens = PasswordStore::verify(answer.text, verifier);
        }
        // Wiped before the result is looked at, so a match and a miss both clear the typed
        // password.
        SecretText::wipe(answer.text);
        if (opens)
            return true;
    }
}

} // namespace CommandSteps
