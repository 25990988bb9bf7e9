// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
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
    // Shows a new box over parent and returns once it is closed.
    static void showModal(QWidget* parent);

    // A box that asks the desktop's registry and talks through Qt dialogs.
    explicit frmAbout(QWidget* parent = nullptr);
    // A box that asks the given registry and talks through the given dialogs.
    frmAbout(SystemRegistry& registry, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~frmAbout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void buildControls();
    void wireEvents();
    void load();

    std::unique_ptr<SystemRegistry> m_ownRegistry;
    std::unique_ptr<UserDialogs> m_ownDialogs;
    SystemRegistry* m_registry;
    UserDialogs* m_dialogs;

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
