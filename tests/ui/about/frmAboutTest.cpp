// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/frmAbout.h"

#include "about/AboutTexts.h"
#include "about/DesktopSystemRegistry.h"
#include "FakeToolPath.h"
#include "ModalDriver.h"
#include "QtUserDialogs.h"
#include "ScriptedDialogs.h"
#include "TableRegistry.h"

#include <gtest/gtest.h>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Gives each test a new box over an empty registry table and scripted dialogs, so the results do
// not depend on keys of the machine that runs them.
class AboutBox : public ::testing::Test {
protected:
    // Looks a child up by type and object name. A miss is recorded as a failure but the test goes
    // on with a null pointer, so loops over several controls test the result before using it.
    template <typename T> T* control(const char* name)
    {
        T* found = box.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLabel* label(const char* name) { return control<QLabel>(name); }

    // Declared before box because members are built in this order and box is constructed from
    // both; they also outlive it on destruction.
    TableRegistry registry;
    ScriptedDialogs dialogs;
    frmAbout box{registry, dialogs};
};

TEST_F(AboutBox, FillsItsTextsAtLoad)
{
    EXPECT_EQ(box.windowTitle(), QStringLiteral("À propos de Clorvane"));
    EXPECT_EQ(label("lblTitle")->text(), QStringLiteral("Clorvane."));
    EXPECT_EQ(label("lblVersion")->text(), QStringLiteral("Version " PROJECT_VERSION_TEXT));
    // The check above takes the version from the same macro as its expected text; this one makes
    // sure it really has the form of three numbers, such as 1.2.3.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                    .match(label("lblVersion")->text())
                    .hasMatch());

    // Splitting at the CR LF pair leaves a lone CR or LF inside its line, where the loop below
    // catches it.
    const QStringList credit = label("lblDisclaimer")->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(credit.size(), 2) << "the credit is two lines joined by CR LF";
    for (const QString& line : credit) {
        EXPECT_FALSE(line.trimmed().isEmpty());
        EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')));
    }

    const QString description = label("lblDescription")->text();
    // Just fragments are compared, so the wording around them may change.
    EXPECT_TRUE(description.contains(QStringLiteral("brouill")));
    EXPECT_TRUE(description.contains(QStringLiteral("mot de passe")));

    EXPECT_EQ(control<QPushButton>("cmdOK")->text(), QStringLiteral("OK"));
    // The ampersand marks the keyboard mnemonic and belongs to the stored text, though it is not
    // drawn.
    EXPECT_EQ(control<QPushButton>("cmdSysInfo")->text(), QStringLiteral("&Infos système..."));
}

TEST_F(AboutBox, IsAFixedBlackDialogWithoutMinimizeOrMaximize)
{
    EXPECT_EQ(box.windowType(), Qt::Dialog);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes are what stop the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), QSize(382, 237));
    EXPECT_EQ(box.maximumSize(), QSize(382, 237));
    EXPECT_FALSE(box.isSizeGripEnabled());
    EXPECT_TRUE(box.autoFillBackground());
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(Qt::black));
}

TEST_F(AboutBox, PlacesEveryControlWhereItWasDesigned)
{
    // Rectangles are x, y, width, height within the box. cmdOK ends at 283 + 84 = 367, inside the
    // fixed width of 382.
    struct Place {
        const char* name;
        QRect pixels;
    };
    const Place places[] = {
        {"lblTitle", {70, 16, 259, 32}},       {"lblVersion", {70, 48, 259, 15}},
        {"lblDescription", {70, 67, 259, 94}}, {"lblDisclaimer", {1, 175, 272, 55}},
        {"cmdOK", {283, 175, 84, 23}},         {"cmdSysInfo", {284, 205, 83, 23}},
    };
    for (const Place& place : places) {
        // control() has already recorded a missing widget; the test just lets the loop reach the
        // others.
        if (QWidget* w = control<QWidget>(place.name)) {
            EXPECT_EQ(w->geometry(), place.pixels) << place.name;
        }
    }
}

TEST_F(AboutBox, DrawsItsLabelsInTheirColoursAndFonts)
{
    struct Look {
        const char* name;
        QColor colour;
        Qt::Alignment horizontal;
        const char* family;   // as designed
        const char* resolved; // what this platform draws it with
        // Sizes such as 15.75 are fractional, hence pointSizeF below; pointSize would return an
        // integer.
        qreal points;
        bool bold, italic, underline;
    };
    const Look looks[] = {
        {"lblTitle", QColor(255, 0, 0), Qt::AlignHCenter, "Monotype Corsiva", "Z003", 15.75, true,
         true, false},
        {"lblVersion", QColor(0, 0, 255), Qt::AlignLeft, "MS Sans Serif", "Liberation Sans", 8,
         false, false, false},
        {"lblDescription", QColor(255, 255, 255), Qt::AlignLeft, "MS Sans Serif", "Liberation Sans",
         9.75, false, false, true},
        {"lblDisclaimer", QColor(0, 0, 192), Qt::AlignHCenter, "Comic Sans MS", "Comic Neue", 14.25,
         true, false, false},
    };
    for (const Look& look : looks) {
        QLabel* l = label(look.name);
        if (l == nullptr)
            continue;
        // Adds the label's name to each failure in this pass of the loop.
        SCOPED_TRACE(look.name);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), look.colour);
        // Masked because the alignment also carries vertical flags, which this table does not
        // describe.
        EXPECT_EQ(l->alignment() & Qt::AlignHorizontal_Mask, look.horizontal);
        EXPECT_FALSE(l->autoFillBackground()) << "labels let the black show through";
        const QFont font = l->font();
        EXPECT_EQ(font.family(), QLatin1String(look.family));
        // QFont gives back the family that was asked for, QFontInfo the one found for drawing.
        // This check therefore depends on the fonts installed where the test runs.
        EXPECT_TRUE(QFontInfo(font).family().startsWith(QLatin1String(look.resolved)))
            << QFontInfo(font).family().toStdString();
        EXPECT_DOUBLE_EQ(font.pointSizeF(), look.points);
        EXPECT_EQ(font.bold(), look.bold);
        EXPECT_EQ(font.italic(), look.italic);
        EXPECT_EQ(font.underline(), look.underline);
    }
}

TEST_F(AboutBox, FitsEachButtonCaptionInItsButton)
{
    for (const char* name : {"cmdOK", "cmdSysInfo"}) {
        QPushButton* button = control<QPushButton>(name);
        if (button == nullptr)
            continue;
        // The mnemonic marker would add width that is never drawn.
        const QString caption = button->text().remove(QLatin1Char('&'));
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // A style may reserve extra space around a default button, so the option has to carry the
        // flag for the room to come out right.
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        // The area the style leaves for the caption inside the button's frame and padding.
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(caption), room.width()) << name;
    }
}

TEST_F(AboutBox, DrawsTheEtchedRuleAboveTheCredit)
{
    // Renders the box off screen, so it need not be shown. The coordinates below match image
    // pixels at a device pixel ratio of 1.
    const QImage image = box.grab().toImage();
    struct Pixel {
        QPoint at;
        QColor colour;
    };
    // Column 200 gives the vertical profile: black at 162, one grey row at 163, two white rows at
    // 164 and 165, black again at 166. The other points fix the ends: grey starts at x 6, and
    // white still shows at 377 but not at 378.
    const Pixel pixels[] = {
        {{200, 162}, Qt::black}, {{200, 163}, QColor(128, 128, 128)},
        {{200, 164}, Qt::white}, {{200, 165}, Qt::white},
        {{200, 166}, Qt::black}, {{6, 163}, QColor(128, 128, 128)},
        {{7, 164}, Qt::white},   {{377, 164}, Qt::white},
        {{378, 164}, Qt::black}, {{5, 163}, Qt::black},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(image.pixelColor(p.at), p.colour) << p.at.x() << "," << p.at.y();
}

TEST_F(AboutBox, IsCentredOnTheScreen)
{
    // Shown first, since the window's final position and frame are known only after that.
    box.show();
    const QPoint screenCentre = box.screen()->availableGeometry().center();
    const QPoint boxCentre = box.frameGeometry().center();
    // Centres may differ by up to 8 pixels across and 20 down.
    EXPECT_LE(std::abs(boxCentre.x() - screenCentre.x()), 8);
    EXPECT_LE(std::abs(boxCentre.y() - screenCentre.y()), 20);
}

TEST_F(AboutBox, TellsTheUserWhenThereIsNoSystemInformationAndStaysOpen)
{
    // The registry table is empty, so neither key exists. The message must be queued before the
    // click, which runs the handler before it returns.
    dialogs.message(AboutTexts::SysInfoUnavailable);
    box.show();
    QTest::mouseClick(control<QPushButton>("cmdSysInfo"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.finished());
    EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::None);
    EXPECT_TRUE(box.isVisible());
}

TEST(AboutBoxOnTheDesktop, ShowsTheUnavailableMessageInAPlainBoxOverItself)
{
    FakeToolPath emptyPath;
    DesktopSystemRegistry registry;
    // Box and dialogs need each other: the dialogs start without a parent so the box can be built
    // from them, then receive the box as parent.
    QtUserDialogs dialogs(nullptr);
    frmAbout box{registry, dialogs};
    dialogs.setParent(&box);
    box.show();

    QString text, caption;
    // Starts as a value other than the expected NoIcon, so the check below cannot pass unless the
    // message was read.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    QWidget* owner = nullptr;
    ModalDriver driver;
    // Must be set up before the click, which does not return until the modal message closes. The
    // details are copied out because the message may no longer exist by then.
    driver.then([&](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        // Leaves just this lambda on failure; the checks after the click still run.
        ASSERT_NE(message, nullptr) << modal->metaObject()->className();
        text = message->text();
        caption = message->windowTitle();
        icon = message->icon();
        buttons = message->buttons();
        owner = message->parentWidget();
        message->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);

    ASSERT_FALSE(driver.seen().isEmpty()) << "no message was shown";
    EXPECT_EQ(text,
              QStringLiteral("Les informations système ne sont pas disponibles actuellement"));
    EXPECT_EQ(caption, QStringLiteral("Clorvane"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_EQ(owner, &box);
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_TRUE(box.isVisible());
}

class AboutBoxKeys : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(AboutBoxKeys, OkAnswersTheKeyAndCloses)
{
    QString caption;
    ModalDriver driver;
    driver.then([&](QWidget* modal) {
        caption = modal->windowTitle();
        // Sends the key where a real keyboard would, to the focused child, or to the box itself
        // when nothing in it has the focus.
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, GetParam());
    });

    // Blocks until the box closes, so the driver has to be primed beforehand.
    frmAbout::showModal(nullptr);

    ASSERT_FALSE(driver.seen().isEmpty()) << "no modal box was shown";
    EXPECT_EQ(driver.seen()[0].kind, QStringLiteral("frmAbout"));
    EXPECT_EQ(caption, QStringLiteral("À propos de Clorvane"));
    EXPECT_EQ(driver.problems(), QString()) << "the key did not close the box";
}

// Return is the main key and Enter the one on the keypad; Qt reports them as different keys, so
// both need a run.
INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKeys,
                         ::testing::Values(Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter));

} // namespace
