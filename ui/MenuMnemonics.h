// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;
class QMenu;

// Lets a menu's mnemonic that a disabled entry shares still reach the enabled
// one. Qt's menu counts a disabled entry among those sharing a letter and then
// cannot move onto it, so "&Enregistrer", disabled, would keep the E from
// "&Enregistrer Sous".
class MenuMnemonics : public QObject {
    Q_OBJECT
public:
    explicit MenuMnemonics(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the letter only when a disabled entry shares it.
    bool press(QKeyEvent* event);

    QMenu* m_menu;
};
