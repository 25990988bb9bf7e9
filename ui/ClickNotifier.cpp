// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClickNotifier.h"

#include <QMouseEvent>
#include <QWidget>

// Watches one widget through an event filter and emits clicked() when the left button is released
// inside its bounds, while the event itself still goes on to the widget.
ClickNotifier::ClickNotifier(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
}

bool ClickNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_widget->rect().contains(mouse->position().toPoint()))
            emit clicked();
    }
    return QObject::eventFilter(watched, event);
}
