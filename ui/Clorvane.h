// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CommonDialog.h"
#include "DocumentCommands.h"
#include "DocumentState.h"
#include "DocumentWindow.h"
#include "PasswordStore.h"
#include "QtUserDialogs.h"
#include "SavePanelCommands.h"

#include <QList>
#include <QMainWindow>
#include <QUrl>

#include <memory>

class DirectoryList;
class DocumentEditor;
class DriveDirectoryLink;
class DriveList;
class PressableLabel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SavePanel;

// The main form: the editor, the Fichier menu and the save panel below the
// editor, which comes into sight when the window is made taller. It owns the
// document state, builds its controls and hands every menu and button event
// to a command; the editor and the panel look after themselves.
class Clorvane : public QMainWindow, public DocumentWindow {
    Q_OBJECT
public:
    // The layout the form was drawn with, in twips.
    static constexpr int DesignedClientWidth = 10005;
    static constexpr int DesignedClientHeight = 4680;

    explicit Clorvane(const QString& storePath = PasswordStore::defaultFilePath(),
                      QWidget* parent = nullptr);
    ~Clorvane() override;

    QString title() const override;
    void setTitle(const QString& title) override;
    // The editor's text whole, in the form the pieces have.
    QString editorText() const;
    void setEditorText(QString text);
    bool editorTextPieces(const DocumentFiles::TextPiece& piece) const override;
    qint64 editorTextSize() const override;
    bool setEditorTextInPieces(const DocumentFiles::EditorTextSource& pieces) override;
    void textSaved() override;
    void enableSave() override;
    OpenFileDialog& Comm() override { return m_comm; }
    QString directoryPath() const override;
    QString nameText() const override;
    void setOuterHeight(int twips) override;
    void setBusy(bool busy) override;
    std::unique_ptr<WorkProgress> startWork(const QString& label) override;

    // A file that arrives from outside the menus, dropped on the window or
    // named on the command line: a ".sec" document is loaded as Charger loads
    // it, any other file opened as Ouvrir opens it.
    void openFile(const QString& path);
    // What a drop brings: one file of this computer is opened, once the user
    // agrees to let unsaved edits go; several, or an address elsewhere, are
    // refused with a message and change nothing.
    void openDropped(const QList<QUrl>& addresses);

private:
    void createControls();
    void createMenus();
    void wireEvents();
    void createKeyboard();
    void describeControls();
    // The designed width, and the height that keeps the save panel out of sight.
    void layOut();
    // True when the editor holds no unsaved edits, or when the user answers Oui
    // to `question` about them; Enter and Escape answer Non.
    bool mayLeaveEdits(const QString& question);
    // Quitter: asks first when the editor holds unsaved edits.
    void quit();

    DocumentState m_state;
    PasswordStore m_store;
    QtUserDialogs m_dialogs;
    CommonDialog m_comm;
    DocumentCommands m_documentCommands;
    SavePanelCommands m_savePanelCommands;

    QLabel* Label1 = nullptr;
    DocumentEditor* Text1 = nullptr;
    DriveList* Drive1 = nullptr;
    DirectoryList* Dir1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    PressableLabel* Label2 = nullptr;
    DriveDirectoryLink* m_driveDirectoryLink = nullptr;
    // Gone before the controls it watches, so that no event of the window
    // reaches it while they are being destroyed.
    std::unique_ptr<SavePanel> m_savePanel;

    QMenu* mnufichier = nullptr;
    QAction* mnucharg = nullptr;
    QAction* mnuouvrir = nullptr;
    QAction* mnuenr = nullptr;
    QAction* mnuenreg = nullptr;
    QAction* mnuquitter = nullptr;
    QAction* mnuabout = nullptr;
};
