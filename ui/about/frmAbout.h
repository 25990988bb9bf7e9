// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class SystemRegistry;
class UserDialogs;

// The About box: the program's name, version, description and credit, an OK
// button, and a button that starts the desktop's system-information tool.
// Every showing builds a new box, so nothing carries over between showings.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    // Shows a new box over parent, asking the desktop's registry and talking
    // through Qt dialogs over the box, and returns once it is closed.
    static void showModal(QWidget* parent);

    // A box that asks `registry` where the system-information tool is and
    // talks to the user through `dialogs`.
    frmAbout(SystemRegistry& registry, UserDialogs& dialogs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void buildControls();
    void wireEvents();
    void load();

    SystemRegistry& m_registry;
    UserDialogs& m_dialogs;

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
