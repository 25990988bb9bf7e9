// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <ostream>
#include <string>

// Run on the platform the test program starts with: offscreen in the suite, and
// on a real Wayland compositor by the Wayland test, where a window that leaves
// its maximised size ends the program.
namespace {

enum class Shown { ByMaximising, ByFullScreen };

const char* nameOf(Shown shown)
{
    return shown == Shown::ByMaximising ? "Maximised" : "FullScreen";
}

void PrintTo(Shown shown, std::ostream* out)
{
    *out << nameOf(shown);
}

class MaximisedPanelTest : public WindowFixture, public ::testing::WithParamInterface<Shown> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // Wayland has no activation by the client: the compositor gives it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->isActiveWindow(); }));
        normalSize = window->size();
        if (GetParam() == Shown::ByMaximising)
            window->showMaximized();
        else
            window->showFullScreen();
        // The desktop answers with the size it gives the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->height() > 2 * normalSize.height(); }))
            << "the window was never made large: " << window->height();
        settle();
        desktopSize = window->size();
    }
    // Lets the compositor answer every request the window made.
    static void settle() { QTest::qWait(300); }

    // Every control of the panel shown and above the window's bottom edge (a
    // window back from full screen may come back a few pixels narrower).
    bool panelShown() const
    {
        bool shown = true;
        for (const QWidget* w : panelControls())
            shown = shown && w->isVisible() &&
                    w->geometry().bottom() < window->centralWidget()->height();
        return shown;
    }
    bool panelHidden() const
    {
        for (const QWidget* w : panelControls())
            if (w->isVisible())
                return false;
        return true;
    }
    void clickMasquer() const { QTest::mouseClick(control<QWidget>("Label2"), Qt::LeftButton); }

    QSize normalSize;
    QSize desktopSize;
};

TEST_P(MaximisedPanelTest, ShowsAndHidesThePanelWithoutLeavingTheDesktopsSize)
{
    EXPECT_TRUE(panelHidden()) << "the panel came with the larger window";
    for (int round = 0; round < 2; ++round) {
        entry("mnuenreg")->trigger();
        settle();
        EXPECT_EQ(window->size(), desktopSize);
        EXPECT_TRUE(panelShown());

        clickMasquer();
        settle();
        EXPECT_EQ(window->size(), desktopSize);
        EXPECT_TRUE(panelHidden());
        EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("Text1"));
    }
    EXPECT_TRUE(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

TEST_P(MaximisedPanelTest, BackToNormalTheHeightShowsThePanelAgain)
{
    const auto clientHeightIs = [this](int twips) {
        return QTest::qWaitFor(
            [this, twips] { return window->centralWidget()->height() == (twips - 795) / 15; });
    };
    entry("mnuenreg")->trigger();
    settle();
    window->showNormal();
    // The desktop gives back the size the window had, give or take the frame
    // it draws around a window that is not full screen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->height() < desktopSize.height() / 2; }))
        << window->width() << "x" << window->height();
    settle();
    EXPECT_LE(window->height(), normalSize.height());
    EXPECT_TRUE(panelHidden());

    entry("mnuenreg")->trigger();
    ASSERT_TRUE(clientHeightIs(7830)) << window->centralWidget()->height();
    EXPECT_TRUE(panelShown());
    clickMasquer();
    ASSERT_TRUE(clientHeightIs(5475)) << window->centralWidget()->height();
    EXPECT_TRUE(panelHidden());
}

INSTANTIATE_TEST_SUITE_P(States, MaximisedPanelTest,
                         ::testing::Values(Shown::ByMaximising, Shown::ByFullScreen),
                         ::testing::PrintToStringParamName());

} // namespace
