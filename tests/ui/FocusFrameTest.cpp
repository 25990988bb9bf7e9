// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusFrame.h"
#include "CaseName.h"
#include "PressableLabel.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QImage>
#include <QStyle>

#include <algorithm>
#include <ostream>

// The focus frames the window draws itself, on Masquer and on the folder list's
// current item, measured on what is painted: every pixel of the frame stands
// out by 3:1 at least from the colours on either side of it, in the style's
// light palette and in a dark one.
namespace {

struct PaletteCase {
    const char* name;
    QPalette (*palette)();
};

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

// A dark theme as desktops give it: light text on dark grey, a mid blue selection.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The least contrast between `against` and the pixels of the outermost ring of
// `area` in `image`.
double ringContrast(const QImage& image, const QRect& area, const QColor& against)
{
    double least = 21;
    const auto look = [&](int x, int y) {
        least = std::min(least, FocusFrame::contrast(image.pixelColor(x, y), against));
    };
    for (int x = area.left(); x <= area.right(); ++x) {
        look(x, area.top());
        look(x, area.bottom());
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        look(area.left(), y);
        look(area.right(), y);
    }
    return least;
}

class FocusFrameTest : public WindowFixture, public ::testing::WithParamInterface<PaletteCase> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        window->setPalette(GetParam().palette());
        entry("mnuenreg")->trigger();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void focus(QWidget* control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
};

TEST_P(FocusFrameTest, MasquerStandsOutFromTheWindowByThreeToOne)
{
    auto* masquer = control<PressableLabel>("Label2");
    const QColor window = masquer->palette().color(masquer->backgroundRole());
    focus(control<QWidget>("Text2"));
    EXPECT_LT(ringContrast(masquer->grab().toImage(), masquer->rect(), window), 1.1)
        << "without the focus there is no frame to measure";

    focus(masquer);
    const QImage painted = masquer->grab().toImage();
    EXPECT_GE(ringContrast(painted, masquer->rect(), window), 3.0);
    EXPECT_GE(ringContrast(painted, masquer->rect().adjusted(1, 1, -1, -1), window), 3.0)
        << "the frame is two pixels wide";
}

TEST_P(FocusFrameTest, TheFolderListsCurrentItemStandsOutFromTheListAndTheSelection)
{
    DirectoryList* list = dir1();
    focus(list);
    ASSERT_TRUE(list->currentIndex().isValid());
    const QRect item = list->visualRect(list->currentIndex());
    const QPalette palette = list->palette();
    const QImage painted = list->viewport()->grab().toImage();
    const QColor outside = palette.color(QPalette::Base);
    const QColor selection = palette.color(QPalette::Active, QPalette::Highlight);
    EXPECT_GE(ringContrast(painted, item, outside), 3.0);
    EXPECT_GE(ringContrast(painted, item.adjusted(1, 1, -1, -1), selection), 3.0);

    focus(control<QWidget>("Text2"));
    EXPECT_LT(ringContrast(list->viewport()->grab().toImage(), item,
                           palette.color(QPalette::Inactive, QPalette::Highlight)),
              1.1)
        << "the frame goes with the focus, and the selection stays";
}

INSTANTIATE_TEST_SUITE_P(Palettes, FocusFrameTest,
                         ::testing::Values(PaletteCase{"Light", &lightPalette},
                                           PaletteCase{"Dark", &darkPalette}),
                         CaseName());

} // namespace
