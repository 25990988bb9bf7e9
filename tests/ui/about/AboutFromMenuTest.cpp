// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clorvane.h"
#include "ModalDriver.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

namespace {

// Opens the about box by clicking its entry on the menu bar and closes it with the key given as
// parameter, Escape or Return. The driver reads the box while it is open, and the test checks the
// copied values once it has closed.
class AboutFromMenu : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(AboutFromMenu, OpensTheBoxOverTheWindowAndClosesIt)
{
    TempDir temp;
    Clorvane window(temp.storePath());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* mnuabout = window.findChild<QAction*>(QStringLiteral("mnuabout"));
    ASSERT_NE(mnuabout, nullptr);
    QMenuBar* bar = window.menuBar();
    // An entry that is not laid out has an empty rectangle, and the click below would have nowhere
    // to land.
    const QRect entry = bar->actionGeometry(mnuabout);
    ASSERT_FALSE(entry.isEmpty()) << "\"&A propos\" is not on the menu bar";

    QString caption, version;
    QWidget* parent = nullptr;
    ModalDriver driver;
    // Queued before the click, since the modal box holds up the caller. Values are copied because
    // the box may be gone when they are compared.
    driver.then([&](QWidget* modal) {
        caption = modal->windowTitle();
        parent = modal->parentWidget();
        if (auto* lbl = modal->findChild<QLabel*>(QStringLiteral("lblVersion")))
            version = lbl->text();
        // Falls back to the box itself when none of its controls has the focus.
        QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, GetParam());
    });

    QTest::mouseClick(bar, Qt::LeftButton, {}, entry.center());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver.seen().isEmpty(); }, 5000))
        << "no modal box came from the menu";
    EXPECT_EQ(driver.seen()[0].kind, QStringLiteral("frmAbout"));
    EXPECT_EQ(caption, QStringLiteral("À propos de Clorvane"));
    EXPECT_EQ(version, QStringLiteral("Version " PROJECT_VERSION_TEXT));
    EXPECT_EQ(parent, &window);
    EXPECT_EQ(driver.problems(), QString()) << "the key did not close the box";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutFromMenu, ::testing::Values(Qt::Key_Escape, Qt::Key_Return));

} // namespace
