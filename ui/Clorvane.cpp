// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clorvane.h"

#include "about/frmAbout.h"
#include "ClickNotifier.h"
#include "CommandTexts.h"
#include "editor/DocumentEditor.h"
#include "FileDrop.h"
#include "FontSubstitutions.h"
#include "MenuMnemonics.h"
#include "panel/DirectoryList.h"
#include "panel/DriveDirectoryLink.h"
#include "panel/DriveList.h"
#include "panel/SavePanel.h"
#include "PressableLabel.h"
#include "Twips.h"
#include "UiTexts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>

namespace {

// Builds the main window from positions in twips and routes its menus, buttons, shortcuts and
// dropped files to the command objects. The constructor makes the controls first, then the menus,
// and wires events once both exist. The commands are handed the window itself and reach the title,
// the editor text, the chosen folder and the busy cursor through its overrides. The editor's
// modified flag is shared: loading or saving a text clears it, and quit() reads it to decide
// whether to ask.
template <typename Control>
Control* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    // The parent owns the control and deletes it, so the returned pointer must not be deleted by
    // the caller.
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(Twips::rect(left, top, width, height));
    return control;
}

QAction* addEntry(QMenu* menu, const char* name, const QString& caption)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

void addSeparator(QMenu* menu, const char* name)
{
    // A separator is an action too, which is why it can carry an object name like the entries.
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

// Qt takes "[*]" in a window title for the place of its "modified" mark and
// shows "[*][*]" as one "[*]": doubling every one shows any path as it is.
const QString ModifiedPlaceholder = QStringLiteral("[*]");
const QString ShownPlaceholder = QStringLiteral("[*][*]");

} // namespace

// CustomizeWindowHint drops the default title bar hints, so the listed ones are all the window
// asks for, and a maximize button is not among them. The two command objects are handed m_state,
// m_dialogs and m_store, so the header must keep declaring those members ahead of them.
Clorvane::Clorvane(const QString& storePath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
    , m_store(storePath)
    , m_dialogs(this)
    , m_comm(this)
    , m_documentCommands(m_state, *this, m_dialogs, m_store)
    , m_savePanelCommands(m_state, *this, m_dialogs, m_store)
{
    setObjectName(QStringLiteral("Clorvane"));
    setTitle(CommandTexts::ApplicationTitle);
    // The controls must come first, because the later steps dereference Text1, Text2, Command1 and
    // m_savePanel. The menus must exist before wireEvents() and createKeyboard() use their
    // actions.
    createControls();
    createMenus();
    wireEvents();
    createKeyboard();
    describeControls();
    layOut();
    Text1->setFocus();
}

// Defaulted here and not in the header, because unique_ptr needs the complete SavePanel type to
// delete it, and the header only declares that class.
Clorvane::~Clorvane() = default;

void Clorvane::createControls()
{
    // Controls placed in this widget inherit the form font; Label1 then takes a font of its own.
    auto* client = new QWidget(this);
    client->setFont(FontSubstitutions::formFont());
    setCentralWidget(client);

    Label1 = place<QLabel>(client, "Label1", 120, 0, 3015, 375);
    Label1->setText(UiTexts::EditorLabel);
    Label1->setFont(FontSubstitutions::designedFont(QStringLiteral("Comic Sans MS"), 12));
    Text1 = place<DocumentEditor>(client, "Text1", 120, 360, 9855, 4215);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The top of 4680 equals DesignedClientHeight, so the panel begins exactly where the designed
    // client area ends. The editor stops above it, at 360 + 4215 = 4575.
    Drive1 = place<DriveList>(client, "Drive1", 120, 4680, 9855, 315);
    Dir1 = place<DirectoryList>(client, "Dir1", 120, 5040, 9855, 1215);
    Text2 = place<QLineEdit>(client, "Text2", 3120, 6360, 3255, 285);
    Text2->setText(UiTexts::NameBoxInitialText);
    Command1 = place<QPushButton>(client, "Command1", 3720, 6720, 1815, 255);
    Command1->setText(UiTexts::SaveButton);
    Label2 = place<PressableLabel>(client, "Label2", 8760, 6720, 1215, 255);
    Label2->setText(UiTexts::HidePanel);
    Label2->setAlignment(Qt::AlignCenter);

    // The link has to exist before the save panel, which is handed a reference to it along with
    // the five panel controls.
    m_driveDirectoryLink = new DriveDirectoryLink(*Drive1, *Dir1, m_dialogs, this);
    m_savePanel = std::make_unique<SavePanel>(
        *this, *Text1, SavePanel::Controls{*Drive1, *Dir1, *Text2, *Command1, *Label2},
        *m_driveDirectoryLink, DesignedClientHeight);
}

void Clorvane::createMenus()
{
    mnufichier = menuBar()->addMenu(UiTexts::FileMenu);
    mnufichier->setObjectName(QStringLiteral("mnufichier"));
    mnucharg = addEntry(mnufichier, "mnucharg", UiTexts::LoadEntry);
    addSeparator(mnufichier, "f");
    mnuouvrir = addEntry(mnufichier, "mnuouvrir", UiTexts::OpenEntry);
    mnuenr = addEntry(mnufichier, "mnuenr", UiTexts::SaveEntry);
    // Stays disabled until a command calls enableSave(); this class has no call that disables it
    // again.
    mnuenr->setEnabled(false);
    mnuenreg = addEntry(mnufichier, "mnuenreg", UiTexts::SaveAsEntry);
    addSeparator(mnufichier, "mnutri");
    mnuquitter = addEntry(mnufichier, "mnuquitter", UiTexts::QuitEntry);
    mnuabout = menuBar()->addAction(UiTexts::AboutEntry);
    mnuabout->setObjectName(QStringLiteral("mnuabout"));
}

void Clorvane::wireEvents()
{
    connect(mnucharg, &QAction::triggered, this, [this] { m_documentCommands.load(); });
    connect(mnuouvrir, &QAction::triggered, this, [this] { m_documentCommands.open(); });
    connect(mnuenr, &QAction::triggered, this, [this] { m_documentCommands.save(); });
    // This entry writes nothing: it brings up the save panel, and the saving is done by Command1
    // through panelSave().
    connect(mnuenreg, &QAction::triggered, this, [this] { m_savePanel->show(); });
    connect(mnuquitter, &QAction::triggered, this, &Clorvane::quit);
    connect(mnuabout, &QAction::triggered, this, [this] { frmAbout::showModal(this); });
    connect(Label2, &PressableLabel::pressed, this, [this] { setOuterHeight(PanelHiddenHeight); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_savePanelCommands.panelSave(); });
    // The notifier is a child of Text2 and is deleted with it. Each left click released in the box
    // empties it, whatever it holds.
    connect(new ClickNotifier(Text2), &ClickNotifier::clicked, Text2, &QLineEdit::clear);

    // Files dropped anywhere on the window; the two text boxes would type in
    // their addresses.
    auto* drop = new FileDrop(this);
    // Drops over the editor reach its viewport rather than the editor widget, so the viewport is
    // what gets watched. The casts give the list a single element type.
    for (QWidget* target :
         {static_cast<QWidget*>(this), Text1->viewport(), static_cast<QWidget*>(Text2)})
        drop->watch(target);
    connect(drop, &FileDrop::dropped, this, &Clorvane::openDropped);
}

void Clorvane::createKeyboard()
{
    mnuouvrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // A disabled entry's shortcut does nothing until the entry is enabled.
    mnuenr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuquitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    new MenuMnemonics(mnufichier);

    // Enter in the name box saves, as a dialog's default button would; the
    // button itself takes Enter as well as Space.
    connect(Text2, &QLineEdit::returnPressed, Command1, &QPushButton::click);
    Command1->setAutoDefault(true);

    // Tab types a tab in the editor, so Ctrl+Tab, the usual way out of a text
    // area, moves on from it; it works from every control alike.
    auto* next = new QShortcut(this);
    // Both shortcuts belong to the window and call its focusNextPrevChild(), which follows the tab
    // order set at the end of this method.
    next->setKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next, &QShortcut::activated, this, [this] { focusNextPrevChild(true); });
    auto* previous = new QShortcut(this);
    // With Shift held, Qt may report the Tab key as Key_Backtab or as Key_Tab, so both forms are
    // registered.
    previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous, &QShortcut::activated, this, [this] { focusNextPrevChild(false); });
    // Each call puts its second control right after its first, so the chain must be built in this
    // order, from Text1 to Label2.
    setTabOrder(Text1, Drive1);
    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Label2);
}

void Clorvane::describeControls()
{
    Text1->setAccessibleName(UiTexts::EditorName);
    Text1->setAccessibleDescription(UiTexts::EditorDescription);
    Drive1->setAccessibleName(UiTexts::DriveListName);
    Drive1->setAccessibleDescription(UiTexts::DriveListDescription);
    // On Linux a combo box gives assistive technologies its current item as its
    // name, and takes what it is for from the label it is the buddy of. This
    // label is never shown.
    auto* driveLabel = new QLabel(UiTexts::DriveListName, centralWidget());
    driveLabel->setObjectName(QStringLiteral("Drive1Name"));
    driveLabel->setBuddy(Drive1);
    driveLabel->hide();
    Dir1->setAccessibleName(UiTexts::FolderListName);
    Dir1->setAccessibleDescription(UiTexts::FolderListDescription);
    // The header is hidden, but assistive technologies still read its column.
    Dir1->setHeaderLabel(UiTexts::FolderListName);
    Text2->setAccessibleName(UiTexts::NameBoxName);
    Text2->setAccessibleDescription(UiTexts::NameBoxDescription);
    Command1->setAccessibleName(UiTexts::SaveButton);
    Command1->setAccessibleDescription(UiTexts::SaveButtonDescription);
    Label2->setAccessibleName(UiTexts::HidePanel);
    Label2->setAccessibleDescription(UiTexts::HidePanelDescription);
}

// Undoes the doubling done by setTitle(), so a caller gets back the title it set and not the form
// Qt stores.
QString Clorvane::title() const
{
    return windowTitle().replace(ShownPlaceholder, ModifiedPlaceholder);
}

void Clorvane::setTitle(const QString& title)
{
    // A title holding "a[*].txt" is stored as "a[*][*].txt". The replacement works on a copy,
    // since the parameter is const.
    setWindowTitle(QString(title).replace(ModifiedPlaceholder, ShownPlaceholder));
}

QString Clorvane::editorText() const
{
    return Text1->documentText();
}

void Clorvane::setEditorText(QString text)
{
    Text1->setDocumentText(std::move(text));
    // A text just put in counts as unedited; if the flag stayed set, quit() would ask about
    // changes nobody made.
    Text1->document()->setModified(false);
}

bool Clorvane::editorTextPieces(const DocumentFiles::TextPiece& piece) const
{
    return Text1->documentTextPieces(piece);
}

qint64 Clorvane::editorTextSize() const
{
    return Text1->documentTextSize();
}

bool Clorvane::setEditorTextInPieces(const DocumentFiles::EditorTextSource& pieces)
{
    if (!Text1->setDocumentTextInPieces(pieces))
        return false;
    Text1->document()->setModified(false);
    return true;
}

void Clorvane::textSaved()
{
    // Clears the flag alone and leaves the text in place; the next edit sets it again and quit()
    // will ask once more.
    Text1->document()->setModified(false);
}

void Clorvane::enableSave()
{
    mnuenr->setEnabled(true);
}

QString Clorvane::directoryPath() const
{
    // The folder the user sees highlighted, which a single click chooses.
    return Dir1->chosenPath();
}

QString Clorvane::nameText() const
{
    return Text2->text();
}

void Clorvane::setOuterHeight(int twips)
{
    m_savePanel->setOuterHeight(twips);
}

void Clorvane::layOut()
{
    // The width of 10005 twips leaves 30 to the right of the editor, which ends at 120 + 9855 =
    // 9975. The height passed here is just the current one, as the next call sets it.
    resize(Twips::toPixels(DesignedClientWidth), height());
    setOuterHeight(PanelHiddenHeight);
    m_savePanel->showControlsInSight();
}

void Clorvane::setBusy(bool busy)
{
    // Qt keeps override cursors on a stack, so each setBusy(true) needs its own setBusy(false):
    // after two calls with true, one with false still leaves the wait cursor showing.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

namespace {

// A long read or write of the window: the events waiting are handled every
// few milliseconds, the user's input kept for later; once the work has lasted
// half a second a progress window, modal to this one, shows how far it is,
// and its button or Escape cancels it.
class WindowProgress : public WorkProgress {
public:
    WindowProgress(QWidget* window, QString label)
        : m_window(window)
        , m_label(std::move(label))
    {
        m_started.start();
        m_sinceTurn.start();
    }

    bool advance(qint64 done, qint64 total) override
    {
        if (m_cancelled || m_sinceTurn.elapsed() < TurnEvery)
            return !m_cancelled;
        m_sinceTurn.restart();
        if (!m_dialog && m_started.elapsed() >= ShowAfter)
            show();
        if (m_dialog)
            m_dialog->setValue(total > 0 ? int(Steps * std::min(done, total) / total) : 0);
        QCoreApplication::processEvents(m_dialog ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
        return !m_cancelled;
    }

private:
    static constexpr qint64 TurnEvery = 15; // ms
    static constexpr qint64 ShowAfter = 500;
    static constexpr int Steps = 1000;

    void show()
    {
        m_dialog =
            std::make_unique<QProgressDialog>(m_label, UiTexts::CancelWork, 0, Steps, m_window);
        m_dialog->setObjectName(QStringLiteral("WorkProgress"));
        m_dialog->setWindowTitle(CommandTexts::ApplicationTitle);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        QObject::connect(m_dialog.get(), &QProgressDialog::canceled,
                         [this] { m_cancelled = true; });
        m_dialog->show();
    }

    QWidget* m_window;
    QString m_label;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceTurn;
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace

std::unique_ptr<WorkProgress> Clorvane::startWork(const QString& label)
{
    return std::make_unique<WindowProgress>(this, label);
}

bool Clorvane::mayLeaveEdits(const QString& question)
{
    return !Text1->document()->isModified() ||
           m_dialogs.messageBox(question, UserDialogs::Buttons::YesNoDefaultNo,
                                UserDialogs::Icon::Question) == UserDialogs::Answer::Yes;
}

void Clorvane::quit()
{
    // Closing the window asks nothing; Quitter sits next to Enregistrer, and
    // Ctrl+Q next to Ctrl+S.
    if (mayLeaveEdits(UiTexts::QuitWithoutSaving))
        close();
}

void Clorvane::openFile(const QString& path)
{
    const QString file = DocumentCommands::dialogPath(path);
    if (file.endsWith(QStringLiteral(".sec"), Qt::CaseInsensitive))
        m_documentCommands.load(file);
    else
        m_documentCommands.open(file);
}

void Clorvane::openDropped(const QList<QUrl>& addresses)
{
    const auto refuse = [this](const QString& message) {
        m_dialogs.messageBox(message, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    };
    if (addresses.size() != 1)
        return refuse(UiTexts::DropOneFileOnly.arg(addresses.size()));
    const QUrl& address = addresses.first();
    const std::optional<QString> file = FileDrop::localFile(address);
    if (!file)
        return refuse(UiTexts::DropNotLocal.arg(address.toDisplayString()));
    // The file takes the editor's place, and no undo brings the text back.
    if (mayLeaveEdits(UiTexts::DropOverUnsavedEdits.arg(*file)))
        openFile(*file);
}
