// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LongLines.h"

#include "editor/EditorLines.h"

#include <QChar>

#include <algorithm>

namespace {

// A cut is moved back to just after a space when there is one this near (at
// most a quarter of a piece, so that a piece keeps most of its length).
constexpr qsizetype SpaceReach = 256;

} // namespace

LongLines::LongLines(qsizetype longest, qsizetype piece)
    : m_longest(std::max<qsizetype>(longest, 2))
    , m_piece(std::clamp<qsizetype>(piece, 1, m_longest))
{
}

void LongLines::cutLine(const char16_t* chars, qsizetype start, qsizetype end,
                        std::vector<qsizetype>& out) const
{
    const qsizetype reach = std::min(SpaceReach, m_piece / 4);
    qsizetype from = start;
    while (end - from > m_longest) {
        qsizetype cut = from + m_piece;
        qsizetype afterSpace = 0;
        for (qsizetype c = cut; c > cut - reach; --c) {
            if (chars[c - 1] == u' ' || chars[c - 1] == u'\t') {
                afterSpace = c;
                break;
            }
        }
        if (afterSpace > 0) {
            cut = afterSpace;
        } else {
            // Never between the halves of a surrogate pair, nor before a mark
            // that belongs with the character before it.
            while (cut > from + 1 &&
                   (QChar::isLowSurrogate(chars[cut]) || QChar::isMark(char32_t(chars[cut]))))
                --cut;
            // A pair the marks after it pushed the cut into stays whole.
            if (QChar::isLowSurrogate(chars[cut]))
                ++cut;
        }
        out.push_back(cut);
        from = cut;
    }
}

std::vector<qsizetype> LongLines::cuts(QStringView text) const
{
    std::vector<qsizetype> out;
    const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    // A line is longer than longest() exactly when no break lies in the
    // longest() + 1 characters from its start: each step looks back from the
    // end of that window to the last break in it, so a text of short lines is
    // crossed reading a few characters in every longest().
    while (size - lineStart > m_longest) {
        qsizetype last = lineStart + m_longest;
        while (last >= lineStart && !EditorLines::isLineBreak(chars[last]))
            --last;
        if (last >= lineStart) {
            lineStart = last + 1;
            continue;
        }
        qsizetype end = lineStart + m_longest + 1;
        while (end < size && !EditorLines::isLineBreak(chars[end]))
            ++end;
        cutLine(chars, lineStart, end, out);
        lineStart = end + 1;
    }
    return out;
}
