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
    // Puts a read document's bytes into the editor as text.
    void showDocument(QByteArray bytes);
};
