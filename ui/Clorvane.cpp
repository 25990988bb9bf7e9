// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clorvane.h"

#include "ClickNotifier.h"
#include "CommandTexts.h"
#include "DirectoryList.h"
#include "DocumentEditor.h"
#include "DriveDirectoryLink.h"
#include "DriveList.h"
#include "FileDrop.h"
#include "FontSubstitutions.h"
#include "frmAbout.h"
#include "PressableLabel.h"
#include "Twips.h"
#include "UiTexts.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

template <typename Control>
Control* place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                         Twips::toPixels(height));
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
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

// The editor's text can be made larger or smaller than the designed 8 points,
// within sizes a text is still read at.
constexpr int SmallestEditorPoints = 4;
constexpr int LargestEditorPoints = 72;

// Qt takes "[*]" in a window title for the place of its "modified" mark and
// shows "[*][*]" as one "[*]": doubling every one shows any path as it is.
const QString ModifiedPlaceholder = QStringLiteral("[*]");
const QString ShownPlaceholder = QStringLiteral("[*][*]");

// The editor takes every attribute of its font from the form but one: every
// character of a document is in a Latin code page, where shaping adds only
// kerning and ligatures, and without it a line of megabytes is laid out in
// about half the time.
QFont editorFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Past this many characters a line keeps its shaped glyphs between layouts.
constexpr int LongLine = 4096;

// Once a line is laid out its layout drops the glyphs it shaped, and every
// cursor move, scroll step or paint that needs a position in the line shapes
// all of it again: nothing for lines of a few hundred characters, but a
// fraction of a second per step for one line of megabytes (a log, a minified
// file, a base64 blob), which makes the window unusable. Long lines keep their
// glyphs instead. The document announces a change before it lays it out, so
// even the first layout of a new text is kept.
void keepLongLinesShaped(QPlainTextEdit* editor)
{
    QTextDocument* document = editor->document();
    QObject::connect(document, &QTextDocument::contentsChange, editor,
                     [document](int position, int, int added) {
                         const QTextBlock last = document->findBlock(position + added);
                         for (QTextBlock block = document->findBlock(position); block.isValid();
                              block = block.next()) {
                             if (block.length() > LongLine)
                                 block.layout()->setCacheEnabled(true);
                             if (block == last)
                                 break;
                         }
                     });
}

} // namespace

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
    buildControls();
    buildMenus();
    wireEvents();
    buildKeyboard();
    describeControls();
    resize(Twips::toPixels(DesignedClientWidth), height());
    setOuterHeight(PanelHiddenHeight);
    updateSavePanel();
    Text1->setFocus();
}

void Clorvane::buildControls()
{
    auto* client = new QWidget(this);
    client->setFont(FontSubstitutions::formFont());
    setCentralWidget(client);

    Label1 = place<QLabel>(client, "Label1", 120, 0, 3015, 375);
    Label1->setText(UiTexts::EditorLabel);
    Label1->setFont(FontSubstitutions::designedFont(QStringLiteral("Comic Sans MS"), 12));
    Text1 = place<DocumentEditor>(client, "Text1", 120, 360, 9855, 4215);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    keepLongLinesShaped(Text1);
    Text1->setFont(editorFont());
    Drive1 = place<DriveList>(client, "Drive1", 120, 4680, 9855, 315);
    Dir1 = place<DirectoryList>(client, "Dir1", 120, 5040, 9855, 1215);
    Text2 = place<QLineEdit>(client, "Text2", 3120, 6360, 3255, 285);
    Text2->setText(UiTexts::NameBoxInitialText);
    Command1 = place<QPushButton>(client, "Command1", 3720, 6720, 1815, 255);
    Command1->setText(UiTexts::SaveButton);
    Label2 = place<PressableLabel>(client, "Label2", 8760, 6720, 1215, 255);
    Label2->setText(UiTexts::HidePanel);
    Label2->setAlignment(Qt::AlignCenter);

    m_driveDirectoryLink = new DriveDirectoryLink(*Drive1, *Dir1, m_dialogs, this);
}

void Clorvane::buildMenus()
{
    mnufichier = menuBar()->addMenu(UiTexts::FileMenu);
    mnufichier->setObjectName(QStringLiteral("mnufichier"));
    mnucharg = addEntry(mnufichier, "mnucharg", UiTexts::LoadEntry);
    addSeparator(mnufichier, "f");
    mnuouvrir = addEntry(mnufichier, "mnuouvrir", UiTexts::OpenEntry);
    mnuenr = addEntry(mnufichier, "mnuenr", UiTexts::SaveEntry);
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
    connect(mnuenreg, &QAction::triggered, this, &Clorvane::showSavePanel);
    connect(mnuquitter, &QAction::triggered, this, &Clorvane::quit);
    connect(mnuabout, &QAction::triggered, this, [this] { frmAbout::showModal(this); });
    connect(Label2, &PressableLabel::pressed, this, [this] { setOuterHeight(PanelHiddenHeight); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_savePanelCommands.panelSave(); });
    connect(new ClickNotifier(Text2), &ClickNotifier::clicked, Text2, &QLineEdit::clear);

    // Files dropped anywhere on the window; the two text boxes would type in
    // their addresses.
    auto* drop = new FileDrop(this);
    for (QWidget* target :
         {static_cast<QWidget*>(this), Text1->viewport(), static_cast<QWidget*>(Text2)})
        drop->watch(target);
    connect(drop, &FileDrop::dropped, this, &Clorvane::openDropped);
}

void Clorvane::buildKeyboard()
{
    mnuouvrir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // A disabled entry's shortcut does nothing until the entry is enabled.
    mnuenr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuquitter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnufichier->installEventFilter(this);

    // Enter in the name box saves, as a dialog's default button would; the
    // button itself takes Enter as well as Space.
    connect(Text2, &QLineEdit::returnPressed, Command1, &QPushButton::click);
    Command1->setAutoDefault(true);

    // Tab types a tab in the editor, so Ctrl+Tab, the usual way out of a text
    // area, moves on from it; it works from every control alike.
    auto* next = new QShortcut(this);
    next->setKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next, &QShortcut::activated, this, [this] { focusNextPrevChild(true); });
    auto* previous = new QShortcut(this);
    previous->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous, &QShortcut::activated, this, [this] { focusNextPrevChild(false); });
    setTabOrder(Text1, Drive1);
    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Label2);

    for (QWidget* control : savePanelControls()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), control, nullptr, nullptr,
                                     Qt::WidgetShortcut);
        connect(escape, &QShortcut::activated, Label2, &PressableLabel::press);
    }

    auto* zoomIn = new QShortcut(this);
    zoomIn->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoomIn, &QShortcut::activated, this, [this] { zoomEditor(1); });
    auto* zoomOut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this);
    connect(zoomOut, &QShortcut::activated, this, [this] { zoomEditor(-1); });
    auto* zoomReset = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this);
    connect(zoomReset, &QShortcut::activated, this, &Clorvane::resetEditorZoom);
    Text1->viewport()->installEventFilter(this);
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

bool Clorvane::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == mnufichier)
        return pressMnemonic(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Wheel && watched == Text1->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        // A wheel notch is 120 eighths of a degree; touchpads send less at a time.
        m_wheelZoom += wheel->angleDelta().y();
        const int steps = m_wheelZoom / 120;
        m_wheelZoom -= steps * 120;
        zoomEditor(steps);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Clorvane::pressMnemonic(QKeyEvent* event)
{
    // Qt's menu counts a disabled entry among those sharing a letter and then
    // cannot move onto it, so "&Enregistrer", disabled, would keep the E from
    // "&Enregistrer Sous". The letter is taken here only when that happens.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier) || event->text().isEmpty())
        return false;
    const int letter = event->text().at(0).toUpper().unicode();
    QList<QAction*> enabled;
    bool disabledShares = false;
    for (QAction* action : mnufichier->actions()) {
        if (action->isSeparator() || !action->isVisible() ||
            QKeySequence::mnemonic(action->text())[0].key() != letter)
            continue;
        if (action->isEnabled())
            enabled.append(action);
        else
            disabledShares = true;
    }
    if (!disabledShares || enabled.isEmpty())
        return false;
    if (enabled.size() == 1) {
        // The menu's own Enter closes it and triggers the entry, as a letter
        // of its own would.
        mnufichier->setActiveAction(enabled.first());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(mnufichier, &enter);
        return true;
    }
    const qsizetype current = enabled.indexOf(mnufichier->activeAction());
    mnufichier->setActiveAction(enabled.at((current + 1) % enabled.size()));
    return true;
}

void Clorvane::zoomEditor(int points)
{
    const int size = Text1->font().pointSize();
    const int wanted = std::clamp(size + points, SmallestEditorPoints, LargestEditorPoints);
    if (wanted == size)
        return;
    QFont font = Text1->font();
    font.setPointSize(wanted);
    Text1->setFont(font);
}

void Clorvane::resetEditorZoom()
{
    Text1->setFont(editorFont());
}

bool Clorvane::event(QEvent* event)
{
    // The save panel starts out of sight, and listing the current directory
    // with its icons is a good part of the start-up: it is done once the
    // window has been painted, before any input can reach it.
    if (event->type() == QEvent::Paint && !m_savePanelFilled)
        QMetaObject::invokeMethod(this, &Clorvane::fillSavePanel, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

void Clorvane::fillSavePanel()
{
    if (m_savePanelFilled)
        return;
    m_savePanelFilled = true;
    m_driveDirectoryLink->start(QDir::currentPath());
}

void Clorvane::showSavePanel()
{
    fillSavePanel();
    // Folders may have come or gone since the panel was last in sight: it is
    // listed again each time it is shown, here when it was in sight already,
    // otherwise by updateSavePanel once it comes into sight.
    if (!Dir1->isHidden())
        Dir1->relist();
    setOuterHeight(PanelShownHeight);
}

QString Clorvane::title() const
{
    return windowTitle().replace(ShownPlaceholder, ModifiedPlaceholder);
}

void Clorvane::setTitle(const QString& title)
{
    setWindowTitle(QString(title).replace(ModifiedPlaceholder, ShownPlaceholder));
}

QString Clorvane::editorText() const
{
    return Text1->documentText();
}

void Clorvane::setEditorText(QString text)
{
    Text1->setDocumentText(std::move(text));
    Text1->document()->setModified(false);
}

void Clorvane::textSaved()
{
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
    // A maximised or full-screen window keeps the size the desktop gave it: a
    // Wayland compositor ends a client whose window leaves that size, and an X11
    // window manager shrinks it into a strip. The panel is shown or hidden there
    // by itself.
    if (keepsItsSize()) {
        m_savePanelShown = twips > PanelHiddenHeight;
        updateSavePanel();
        return;
    }
    // The form was drawn for a caption, menu bar and borders 795 twips high (a
    // 4680 client area in a 5475 window). Frames differ from one platform to the
    // next (offscreen there is none), so the outer height is turned into the
    // client height it gave the form and the real menu bar is added to it, with
    // the platform's frame around: the panel is then wholly out of sight at 5475
    // and wholly in sight at 7830 wherever the window is shown.
    const int designedFrame = PanelHiddenHeight - DesignedClientHeight;
    const int client = Twips::toPixels(twips - designedFrame);
    resize(width(), menuBar()->heightForWidth(width()) + client);
}

bool Clorvane::keepsItsSize() const
{
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void Clorvane::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    followHeight();
}

void Clorvane::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followHeight();
}

void Clorvane::followHeight()
{
    if (!keepsItsSize())
        m_savePanelShown = centralWidget()->height() > Twips::toPixels(DesignedClientHeight);
    updateSavePanel();
}

QList<QWidget*> Clorvane::savePanelControls() const
{
    return {Drive1, Dir1, Text2, Command1, Label2};
}

void Clorvane::updateSavePanel()
{
    QWidget* focused = focusWidget();
    bool panelHadFocus = false;
    const bool listWasShown = !Dir1->isHidden();
    const int clientHeight = centralWidget()->height();
    for (QWidget* control : savePanelControls()) {
        panelHadFocus =
            panelHadFocus || (focused && (control == focused || control->isAncestorOf(focused)));
        control->setVisible(m_savePanelShown && control->y() < clientHeight);
    }
    // Hiding the focused control would hand the focus to whatever comes next;
    // the user goes on typing in the editor.
    if (panelHadFocus && !focused->isVisible())
        Text1->setFocus();
    // However the panel came into sight (the menu, the user's own resize, a
    // restored window), the folders are listed as they are now.
    if (!listWasShown && !Dir1->isHidden() && m_savePanelFilled)
        Dir1->relist();
}

void Clorvane::setBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void Clorvane::openFile(const QString& path)
{
    if (path.endsWith(QStringLiteral(".sec"), Qt::CaseInsensitive))
        m_documentCommands.load(path);
    else
        m_documentCommands.open(path);
}

void Clorvane::openDropped(const QList<QUrl>& addresses)
{
    const auto refuse = [this](const QString& message) {
        m_dialogs.messageBox(message, UserDialogs::Buttons::Ok, UserDialogs::Icon::Warning);
    };
    if (addresses.size() != 1)
        return refuse(UiTexts::DropOneFileOnly.arg(addresses.size()));
    const QUrl& address = addresses.first();
    if (!address.isLocalFile())
        return refuse(UiTexts::DropNotLocal.arg(address.toDisplayString()));
    openFile(address.toLocalFile());
}

void Clorvane::quit()
{
    // Closing the window asks nothing; Quitter sits next to Enregistrer, and
    // Ctrl+Q next to Ctrl+S.
    if (Text1->document()->isModified() &&
        m_dialogs.messageBox(UiTexts::QuitWithoutSaving, UserDialogs::Buttons::YesNo,
                             UserDialogs::Icon::Question) != UserDialogs::Answer::Yes)
        return;
    close();
}
