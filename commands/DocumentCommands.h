#pragma once

#include "WindowCommands.h"

#include <optional>
#include <QByteArray>
#include <QString>

// Load, Open and Save of the Fichier menu.
class DocumentCommands : private WindowCommands {
public:
    using WindowCommands::WindowCommands;

    void load();
    void open();
    void save();

private:
    // Ends a Load that failed or was cancelled, showing `message` if there is one.
    void abandonLoad(const QString& message = {});
    // Sets PassWord from the store entry of DocPath. When the store cannot be
    // read, PassWord is kept and the message to show is returned.
    std::optional<QString> readPassWord();
    // The information message, then the masked prompt until the answer
    // verifies against `verifier`, the store entry of `documentPath`. False when
    // the user cancels, or when the verifier cannot be checked: `refusal` then
    // says why, and nothing is asked.
    bool passwordGate(const QString& documentPath, const QString& verifier, QString& refusal);
    // Puts a read document's bytes into the editor as text.
    void showDocument(QByteArray bytes);
};
