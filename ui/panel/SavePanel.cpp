// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SavePanel.h"

#include "DocumentWindow.h"
#include "panel/DirectoryList.h"
#include "panel/DriveDirectoryLink.h"
#include "panel/DriveList.h"
#include "PressableLabel.h"
#include "Twips.h"

#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

SavePanel::SavePanel(QMainWindow& window, QWidget& editor, const Controls& controls,
                     DriveDirectoryLink& link, int designedClientHeight)
    : m_window(window)
    , m_editor(editor)
    , m_controls(controls)
    , m_link(link)
    , m_designedClientHeight(designedClientHeight)
{
    for (QWidget* control : this->controls()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), control, nullptr, nullptr,
                                     Qt::WidgetShortcut);
        connect(escape, &QShortcut::activated, &m_controls.hide, &PressableLabel::press);
        m_escapes.append(escape);
    }
    m_window.installEventFilter(this);
}

bool SavePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // The panel starts out of sight, and listing the current directory
        // with its icons is a good part of the start-up: it is done once the
        // window has been painted, before any input can reach it.
        if (!m_filled)
            QMetaObject::invokeMethod(this, &SavePanel::fill, Qt::QueuedConnection);
        break;
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        followHeight();
        break;
    // A question's box is shown before the application hands it the focus
    // (the desktop's activation comes later, as an event), and in between
    // the control that opened it is still the focus widget: its Escape
    // would take the key that the user meant for the box, and hide the
    // panel behind the question. A blocked window's Escape is no shortcut,
    // and the key goes on to the box.
    case QEvent::WindowBlocked:
        enableEscapes(false);
        break;
    case QEvent::WindowUnblocked:
        enableEscapes(true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SavePanel::enableEscapes(bool enabled)
{
    for (QShortcut* escape : std::as_const(m_escapes))
        escape->setEnabled(enabled);
}

void SavePanel::fill()
{
    if (m_filled)
        return;
    m_filled = true;
    m_link.start(QDir::currentPath());
}

void SavePanel::show()
{
    fill();
    // Folders may have come or gone since the panel was last in sight: it is
    // listed again each time it is shown, here when it was in sight already,
    // otherwise by showControlsInSight once it comes into sight.
    if (!m_controls.directories.isHidden())
        m_controls.directories.relist();
    setOuterHeight(DocumentWindow::PanelShownHeight);
}

void SavePanel::setOuterHeight(int twips)
{
    // A maximised or full-screen window keeps the size the desktop gave it: a
    // Wayland compositor ends a client whose window leaves that size, and an X11
    // window manager shrinks it into a strip. The panel is shown or hidden there
    // by itself.
    if (keepsItsSize()) {
        m_shown = twips > DocumentWindow::PanelHiddenHeight;
        showControlsInSight();
        return;
    }
    // The form was drawn for a caption, menu bar and borders 795 twips high (a
    // 4680 client area in a 5475 window). Frames differ from one platform to the
    // next (offscreen there is none), so the outer height is turned into the
    // client height it gave the form and the real menu bar is added to it, with
    // the platform's frame around: the panel is then wholly out of sight at 5475
    // and wholly in sight at 7830 wherever the window is shown.
    const int designedFrame = DocumentWindow::PanelHiddenHeight - m_designedClientHeight;
    const int client = Twips::toPixels(twips - designedFrame);
    const int width = m_window.width();
    m_window.resize(width, m_window.menuBar()->heightForWidth(width) + client);
}

bool SavePanel::keepsItsSize() const
{
    return m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void SavePanel::followHeight()
{
    if (!keepsItsSize())
        m_shown = m_window.centralWidget()->height() > Twips::toPixels(m_designedClientHeight);
    showControlsInSight();
}

QList<QWidget*> SavePanel::controls() const
{
    return {&m_controls.drives, &m_controls.directories, &m_controls.name, &m_controls.save,
            &m_controls.hide};
}

void SavePanel::showControlsInSight()
{
    QWidget* focused = m_window.focusWidget();
    const bool listWasShown = !m_controls.directories.isHidden();
    const int clientHeight = m_window.centralWidget()->height();
    const auto inSight = [&](const QWidget* control) {
        return m_shown && control->y() < clientHeight;
    };
    // The user goes on typing in the editor. The focus goes there before the
    // control that has it is hidden: hiding it first would hand the focus on
    // to the next control, and that one to the next as it went, each
    // announced in turn by a screen reader.
    for (const QWidget* control : controls())
        if (focused && (control == focused || control->isAncestorOf(focused)) && !inSight(control))
            m_editor.setFocus();
    for (QWidget* control : controls())
        control->setVisible(inSight(control));
    // However the panel came into sight (the menu, the user's own resize, a
    // restored window), the folders are listed as they are now.
    if (!listWasShown && !m_controls.directories.isHidden() && m_filled)
        m_controls.directories.relist();
}
