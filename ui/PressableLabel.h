// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label the user presses like a button: with the mouse, with Space or Enter
// once it has the keyboard focus (reached with Tab, and drawn with a focus
// frame), or through the press action it offers to assistive technologies.
class PressableLabel : public QLabel {
    Q_OBJECT
public:
    explicit PressableLabel(QWidget* parent = nullptr);

    void press() { emit pressed(); }

signals:
    void pressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
