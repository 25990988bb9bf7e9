// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

namespace {

const QString iconResource = QStringLiteral(CLORVANE_ICON_RESOURCE);

QPoint scaled(int x, int y, int size)
{
    // Drawing coordinates of the icon are on a 128 by 128 grid.
    return {x * size / 128, y * size / 128};
}

class ApplicationIconSize : public ::testing::TestWithParam<int> {};

// A missing resource, a missing SVG plugin or a broken drawing all give a null
// or blank pixmap; the two colour probes also catch a drawing that lost a part.
TEST_P(ApplicationIconSize, RendersSheetAndPadlockFromTheBuiltInResource)
{
    const int size = GetParam();
    const QIcon icon(iconResource);
    ASSERT_FALSE(icon.isNull()) << "no icon at " << iconResource.toStdString();
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.width(), size);
    ASSERT_EQ(image.height(), size);

    int covered = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(covered, size * size / 2) << "the sheet should cover most of the square";

    const QRgb sheet = image.pixel(scaled(40, 16, size));
    EXPECT_EQ(qAlpha(sheet), 255);
    EXPECT_GT(qRed(sheet), 220);
    EXPECT_GT(qGreen(sheet), 220);
    EXPECT_GT(qBlue(sheet), 220);

    const QRgb padlock = image.pixel(scaled(100, 110, size));
    EXPECT_EQ(qAlpha(padlock), 255);
    EXPECT_GT(qRed(padlock), qBlue(padlock) + 100) << "the padlock body should be amber";
}

INSTANTIATE_TEST_SUITE_P(MenuAndWindowSizes, ApplicationIconSize, ::testing::Values(32, 48, 128));

} // namespace
