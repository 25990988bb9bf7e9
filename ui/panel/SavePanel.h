// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class DirectoryList;
class DriveDirectoryLink;
class DriveList;
class PressableLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QShortcut;
class QWidget;

// What the user sees of the save panel below the editor. The panel comes into
// sight as the window is made taller, by the Enregistrer Sous entry or by the
// user; a maximised or full-screen window keeps the size the desktop gave it
// and shows or hides the panel by itself. Only the controls in sight are
// shown, so that none out of sight takes the focus or is announced; the
// folders are first listed just after the window's first paint, and again
// each time the list comes into sight. Escape on any of the controls presses
// the label that hides the panel, except while a question of the window
// blocks it.
class SavePanel : public QObject {
    Q_OBJECT
public:
    struct Controls {
        DriveList& drives;
        DirectoryList& directories;
        QLineEdit& name;
        QPushButton& save;
        PressableLabel& hide;
    };

    // `designedClientHeight` is the height of the client area the form was
    // drawn with, in twips; the panel lies below it. The editor takes the focus
    // back from a control that goes out of sight.
    SavePanel(QMainWindow& window, QWidget& editor, const Controls& controls,
              DriveDirectoryLink& link, int designedClientHeight);

    // Brings the panel into sight with its folders as they now are.
    void show();
    // Gives the window this outer height in twips, frame included.
    void setOuterHeight(int twips);
    // Shows the panel's controls that are in sight and hides the others.
    void showControlsInSight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the current directory in the panel, once.
    void fill();
    // A maximised or full-screen window is given its size by the desktop.
    bool keepsItsSize() const;
    // A window of its own size shows the panel its height reaches.
    void followHeight();
    QList<QWidget*> controls() const;
    void enableEscapes(bool enabled);

    QMainWindow& m_window;
    QWidget& m_editor;
    Controls m_controls;
    QList<QShortcut*> m_escapes;
    DriveDirectoryLink& m_link;
    const int m_designedClientHeight;
    bool m_filled = false;
    bool m_shown = false;
};
