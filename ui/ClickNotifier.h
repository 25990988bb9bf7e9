// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// Gives any widget a clicked() signal: a left button pressed and released over it.
// Labels and line edits have none of their own.
class ClickNotifier : public QObject {
    Q_OBJECT
public:
    explicit ClickNotifier(QWidget* widget);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
};
