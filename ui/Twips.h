// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The forms are laid out in twips, 15 to a pixel at 96 dots per inch; Qt's
// high-DPI scaling turns those pixels into device pixels.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips + PerPixel / 2) / PerPixel;
}

} // namespace Twips
