// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuMnemonics.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

// Sees one menu's key presses before the menu does and handles a letter only when the visible
// entries sharing it include both a disabled and an enabled one; other events go on to the menu.
// The menu is the filter's parent, so the filter is destroyed with it.
MenuMnemonics::MenuMnemonics(QMenu* menu)
    : QObject(menu)
    , m_menu(menu)
{
    menu->installEventFilter(this);
}

bool MenuMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_menu)
        return press(static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

bool MenuMnemonics::press(QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier) || event->text().isEmpty())
        return false;
    const int letter = event->text().at(0).toUpper().unicode();
    QList<QAction*> enabled;
    bool disabledShares = false;
    for (QAction* action : m_menu->actions()) {
        if (action->isSeparator() || !action->isVisible() ||
            QKeySequence::mnemonic(action->text())[0].key() != letter)
            continue;
        if (action->isEnabled())
            enabled.append(action);
        else
            disabledShares = true;
    }
    if (!disabledShares || enabled.isEmpty())
        return false;
    if (enabled.size() == 1) {
        // The menu's own Enter closes it and triggers the entry, as a letter
        // of its own would.
        m_menu->setActiveAction(enabled.first());
        // This event passes through eventFilter too, but it carries no text, so press() declines
        // it and the menu receives it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(m_menu, &enter);
        return true;
    }
    // When the active entry is not in the list, indexOf gives -1 and the first is taken; with
    // three entries, index 2 wraps to 0.
    const qsizetype current = enabled.indexOf(m_menu->activeAction());
    m_menu->setActiveAction(enabled.at((current + 1) % enabled.size()));
    return true;
}
