// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusFrame.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QRect>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace FocusFrame {
namespace {

// Chooses a frame colour by its contrast with the backgrounds it borders, then fills a ring of
// that colour inside a rectangle. For item views, a delegate paints the item as usual and adds the
// ring on top when the item is current and the view has the focus. The contrast a candidate must
// reach is held here, and the search in colour() stops at the first one that does.
constexpr double Enough = 3.0;

double luminance(const QColor& colour)
{
    // Channels are stored gamma-encoded and must be made linear before they are weighted. Black
    // comes out as 0 and white as 1.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// The current item is framed in the delegate, over the selection it usually
// has, and the style's own faint frame is left out.
class FramingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (!view || !view->hasFocus() || view->currentIndex() != index)
            return;
        const QPalette& palette = option.palette;
        // The frame lies between the item's own fill and the view's base, so its colour has to
        // stand out from both.
        const QColor inside = option.state & QStyle::State_Selected
                                  ? palette.color(QPalette::Active, QPalette::Highlight)
                                  : palette.color(QPalette::Base);
        FocusFrame::paint(*painter, option.rect,
                          colour(palette, {inside, palette.color(QPalette::Base)}));
    }
};

} // namespace

double contrast(const QColor& one, const QColor& other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter: black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor colour(const QPalette& palette, const QList<QColor>& backgrounds)
{
    // The order is the preference. On a selected item the highlight is itself a background, so its
    // contrast there is 1 and the search moves on to the text colour.
    const QColor candidates[] = {palette.color(QPalette::Active, QPalette::Highlight),
                                 palette.color(QPalette::Active, QPalette::WindowText),
                                 QColor(Qt::black), QColor(Qt::white)};
    QColor best = candidates[0];
    double bestLeast = 0;
    for (const QColor& candidate : candidates) {
        // 21 is the highest ratio there is, so the first background lowers it or leaves it. With
        // no backgrounds the highlight is returned at once.
        double least = 21;
        for (const QColor& background : backgrounds)
            least = std::min(least, contrast(candidate, background));
        if (least >= Enough)
            return candidate;
        if (least > bestLeast) {
            bestLeast = least;
            best = candidate;
        }
    }
    return best;
}

void paint(QPainter& painter, const QRect& rect, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect outer = rect;
    const QRect inner = rect.adjusted(Width, Width, -Width, -Width);
    // Only the ring between the two rectangles is painted: 100 by 20 leaves an inner 96 by 16
    // untouched. A rectangle no more than 4 pixels wide or high is filled whole.
    painter.setClipRegion(QRegion(outer).subtracted(QRegion(inner)));
    painter.fillRect(outer, colour);
    painter.restore();
}

void showOnCurrentItem(QAbstractItemView* view)
{
    // The view does not take ownership of a delegate, so it is made the parent to have it deleted
    // with the view.
    view->setItemDelegate(new FramingDelegate(view));
}

} // namespace FocusFrame
