// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>

// The forms are laid out in twips, 15 to a pixel at 96 dots per inch; Qt's
// high-DPI scaling turns those pixels into device pixels.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips + PerPixel / 2) / PerPixel;
}

// Each coordinate is rounded on its own, as the forms were drawn.
constexpr QRect rect(int left, int top, int width, int height)
{
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

constexpr QPoint point(int x, int y)
{
    return {toPixels(x), toPixels(y)};
}

} // namespace Twips
