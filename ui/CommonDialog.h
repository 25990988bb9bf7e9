// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OpenFileDialog.h"

#include <QStringList>

class QWidget;

// The shared open-file dialog `Comm`, shown as Qt's own file dialog (the same on
// every desktop), with its settings kept from one use to the next.
class CommonDialog : public OpenFileDialog {
public:
    explicit CommonDialog(QWidget* parent);

    // Opens in the directory of the last file name, or the working directory.
    bool showOpen() override;

    // "Texte|*.txt;*.ini|Tout|*" becomes {"Texte (*.txt *.ini)", "Tout (*)"}; a
    // description without patterns gets "*".
    static QStringList toQtNameFilters(const QString& filter);

private:
    QWidget* m_parent;
};
