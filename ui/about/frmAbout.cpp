// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/frmAbout.h"

#include "about/AboutTexts.h"
#include "about/DesktopSystemRegistry.h"
#include "about/StartSysInfo.h"
#include "CommandTexts.h"
#include "FontSubstitutions.h"
#include "QtUserDialogs.h"
#include "Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVersionNumber>

namespace {

using FontSubstitutions::Bold;
using FontSubstitutions::designedFont;
using FontSubstitutions::Italic;
using FontSubstitutions::Underlined;

// Expects a geometry already in pixels and only the horizontal alignment, since the top alignment
// is added here. The parent owns the label and deletes it.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour,
                  Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    // No background of its own, so the black of the box shows through.
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

// Shows exactly three numbers whatever CLORVANE_VERSION holds: a missing part counts as 0 and a
// suffix is dropped, so "1.2" gives "Version 1.2.0".
QString versionText()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(CLORVANE_VERSION));
    return AboutTexts::VersionPrefix + QStringLiteral("%1.%2.%3")
                                           .arg(version.majorVersion())
                                           .arg(version.minorVersion())
                                           .arg(version.microVersion());
}

} // namespace

// The box keeps references to the registry and the dialogs, so both are declared before it: locals
// are destroyed in reverse order, and the box goes first.
void frmAbout::showModal(QWidget* parent)
{
    DesktopSystemRegistry registry;
    // The box's messages stand over the box, which does not exist yet.
    QtUserDialogs dialogs(nullptr);
    frmAbout box(registry, dialogs, parent);
    dialogs.setParent(&box);
    box.exec();
}

// The order matters: wireEvents() and load() use the label and button pointers, which are null
// until buildControls() has run.
frmAbout::frmAbout(SystemRegistry& registry, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_registry(registry)
    , m_dialogs(dialogs)
{
    buildWindow();
    buildControls();
    wireEvents();
    load();
}

void frmAbout::buildWindow()
{
    setObjectName(QStringLiteral("frmAbout"));
    // CustomizeWindowHint turns off the default title bar buttons, so the bar has just what is
    // listed here: title, system menu and close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The children have absolute positions and no layout, so nothing would rearrange them if the
    // box could be resized. The size must also be set before the centring below, which reads
    // rect().
    setFixedSize(Twips::toPixels(5730), Twips::toPixels(3555));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    // The form's own font, which the buttons and the version line use.
    setFont(FontSubstitutions::formFont());

    // Placed before it is shown, so Qt keeps this place instead of centring the
    // box on its parent.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // rect().center() is half the box's size, so subtracting it turns the screen's centre into the
    // box's top left corner. On a free area of 1920 by 1080 at the origin, a box of 400 by 200
    // goes to (959 - 199, 539 - 99) = (760, 440). Without a screen, Qt chooses the place.
    if (screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());
}

// Positions are given in twips, relative to the box. The version and disclaimer labels stay empty
// here; load() fills them.
void frmAbout::buildControls()
{
    lblTitle = makeLabel(this, "lblTitle", Twips::rect(1050, 240, 3885, 480), QColor(255, 0, 0),
                         Qt::AlignHCenter);
    lblTitle->setFont(designedFont(QStringLiteral("Monotype Corsiva"), 15.75, Bold | Italic));
    lblTitle->setText(AboutTexts::Title);

    lblVersion = makeLabel(this, "lblVersion", Twips::rect(1050, 720, 3885, 225), QColor(0, 0, 255),
                           Qt::AlignLeft);

    lblDescription = makeLabel(this, "lblDescription", Twips::rect(1050, 1005, 3885, 1410),
                               QColor(255, 255, 255), Qt::AlignLeft);
    lblDescription->setFont(designedFont(QStringLiteral("MS Sans Serif"), 9.75, Underlined));
    lblDescription->setText(AboutTexts::Description);

    lblDisclaimer = makeLabel(this, "lblDisclaimer", Twips::rect(15, 2625, 4080, 825),
                              QColor(0, 0, 192), Qt::AlignHCenter);
    lblDisclaimer->setFont(designedFont(QStringLiteral("Comic Sans MS"), 14.25, Bold));

    cmdOK = makeButton(this, "cmdOK", AboutTexts::OkButton, Twips::rect(4245, 2625, 1260, 345));
    // Enter presses OK unless the other button has the focus, because a push button in a dialog
    // becomes the default while focused.
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    cmdSysInfo = makeButton(this, "cmdSysInfo", AboutTexts::SysInfoButton,
                            Twips::rect(4260, 3075, 1245, 345));
}

void frmAbout::wireEvents()
{
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Leaves the box open. Naming the box as the receiver ends the connection when the box is
    // destroyed, so the captured pointer is not used after that.
    connect(cmdSysInfo, &QPushButton::clicked, this,
            [this] { StartSysInfo(m_registry, m_dialogs); });
}

void frmAbout::load()
{
    setWindowTitle(AboutTexts::CaptionPrefix + CommandTexts::ApplicationTitle);
    lblVersion->setText(versionText());
    lblDisclaimer->setText(AboutTexts::Disclaimer);
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // An etched rule between the description and the credit: a grey line with
    // a white one just below it.
    QPainter painter(this);
    const QPoint belowRow(0, 1); // the white line is two pixels thick
    // A QRect built from two points includes both, so adding one row to the lower corner makes the
    // line two pixels high. The white goes first so that the grey stays on top should the two
    // overlap.
    painter.fillRect(QRect(Twips::point(105, 2460), Twips::point(5654, 2460) + belowRow),
                     Qt::white);
    painter.fillRect(QRect(Twips::point(90, 2445), Twips::point(5654, 2445)),
                     QColor(128, 128, 128));
}

void frmAbout::keyPressEvent(QKeyEvent* event)
{
    // OK is also the cancel button: Escape presses it rather than rejecting.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // click() emits clicked, so Escape ends in accept() just as the mouse does. Returning here
        // keeps QDialog from handling the same key as a rejection.
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
