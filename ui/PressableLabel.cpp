// SPDX-License-Identifier: GPL-3.0-or-later
#include "PressableLabel.h"

#include "FocusFrame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Screen readers announce it as the button it acts as, with a press action,
// where a plain label would be read as static text that does nothing.
class PressableLabelAccessible : public QAccessibleWidget {
public:
    explicit PressableLabelAccessible(PressableLabel* label)
        : QAccessibleWidget(label, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            label()->press();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    PressableLabel* label() const { return static_cast<PressableLabel*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* label = qobject_cast<PressableLabel*>(object))
        return new PressableLabelAccessible(label);
    return nullptr;
}

} // namespace

PressableLabel::PressableLabel(QWidget* parent)
    : QLabel(parent)
{
    // Installing the same factory again leaves one copy.
    QAccessible::installFactory(accessibleFor);
    setFocusPolicy(Qt::TabFocus);
}

void PressableLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat())
            press();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

void PressableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
    QLabel::mouseReleaseEvent(event);
}

void PressableLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The style's own frame is a faint dotted line that hardly shows against
    // the window.
    QPainter painter(this);
    FocusFrame::paint(painter, rect(),
                      FocusFrame::colour(palette(), {palette().color(backgroundRole())}));
}
