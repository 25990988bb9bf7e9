#include "Clorvane.h"

#include "ClickNotifier.h"
#include "DirectoryList.h"
#include "DocumentEditor.h"
#include "DriveDirectoryLink.h"
#include "DriveList.h"
#include "frmAbout.h"
#include "Twips.h"
#include "UiTexts.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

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
    setTitle(QString::fromLatin1(DefaultTitle));
    buildControls();
    buildMenus();
    wireEvents();
    resize(Twips::toPixels(DesignedClientWidth), height());
    setOuterHeight(PanelHiddenHeight);
}

void Clorvane::buildControls()
{
    auto* client = new QWidget(this);
    // The form's controls were sized for the classic 8-point dialog font.
    client->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setCentralWidget(client);

    Label1 = place<QLabel>(client, "Label1", 120, 0, 3015, 375);
    Label1->setText(UiTexts::EditorLabel);
    Label1->setFont(QFont(QStringLiteral("Comic Sans MS"), 12));
    Text1 = place<DocumentEditor>(client, "Text1", 120, 360, 9855, 4215);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Drive1 = place<DriveList>(client, "Drive1", 120, 4680, 9855, 315);
    Dir1 = place<DirectoryList>(client, "Dir1", 120, 5040, 9855, 1215);
    Text2 = place<QLineEdit>(client, "Text2", 3120, 6360, 3255, 285);
    Text2->setText(UiTexts::NameBoxInitialText);
    Command1 = place<QPushButton>(client, "Command1", 3720, 6720, 1815, 255);
    Command1->setText(UiTexts::SaveButton);
    Label2 = place<QLabel>(client, "Label2", 8760, 6720, 1215, 255);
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
    connect(mnuenreg, &QAction::triggered, this, [this] {
        fillSavePanel();
        setOuterHeight(PanelShownHeight);
    });
    connect(mnuquitter, &QAction::triggered, this, &QWidget::close);
    connect(mnuabout, &QAction::triggered, this, [this] { frmAbout::showModal(this); });
    connect(new ClickNotifier(Label2), &ClickNotifier::clicked, this,
            [this] { setOuterHeight(PanelHiddenHeight); });
    connect(Command1, &QPushButton::clicked, this, [this] { m_savePanelCommands.panelSave(); });
    connect(new ClickNotifier(Text2), &ClickNotifier::clicked, Text2, &QLineEdit::clear);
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

QString Clorvane::title() const
{
    return windowTitle();
}

void Clorvane::setTitle(const QString& title)
{
    setWindowTitle(title);
}

QString Clorvane::editorText() const
{
    return Text1->documentText();
}

void Clorvane::setEditorText(QString text)
{
    Text1->setDocumentText(std::move(text));
}

void Clorvane::enableSave()
{
    mnuenr->setEnabled(true);
}

QString Clorvane::directoryPath() const
{
    return Dir1->currentPath();
}

QString Clorvane::nameText() const
{
    return Text2->text();
}

void Clorvane::setOuterHeight(int twips)
{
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

void Clorvane::setBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
