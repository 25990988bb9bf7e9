// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>

class QAbstractItemView;
class QPainter;
class QRect;

// The frame that shows which control has the keyboard focus, drawn by the
// controls whose style draws a faint one or none: two pixels wide, in a colour
// that stands out from what lies on either side of it by 3:1 at least, in a
// light palette as in a dark one.
namespace FocusFrame {

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white),
// from their relative luminances.
double contrast(const QColor& one, const QColor& other);

// Of the palette's highlight and text colours, black and white, the first that
// stands out by 3:1 from every one of `backgrounds`, or else the one that
// stands out most from the least different of them.
QColor colour(const QPalette& palette, const QList<QColor>& backgrounds);

constexpr int Width = 2;

// Draws the frame just inside `rect`.
void paint(QPainter& painter, const QRect& rect, const QColor& colour);

// Gives the view's current item the frame while the view has the focus.
void showOnCurrentItem(QAbstractItemView* view);

} // namespace FocusFrame
