// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <vector>

// Qt lays a paragraph out whole, and a line with no break opportunity (a run of
// digits, of one letter, a hex dump) in a time that grows with the square of its
// length: a line of 1 MB took seconds, one of 10 MB minutes, and every key typed
// in it laid it all out again. A line longer than `longest()` characters is
// therefore held as several paragraphs of about `piece()` characters, each but
// the last ending in a join (EditorLines), which the text read back leaves out:
// each piece is laid out and wrapped on its own, only when it comes into sight.
//
// This is where the cuts go; EditorLines makes them, and keeps every paragraph
// within `longest()` after each edit.
class LongLines {
public:
    static constexpr qsizetype DefaultLongest = 4096;
    static constexpr qsizetype DefaultPiece = 2048;

    // A piece is at least one character and at most `longest` (piece <= longest).
    explicit LongLines(qsizetype longest = DefaultLongest, qsizetype piece = DefaultPiece);

    qsizetype longest() const { return m_longest; }
    qsizetype piece() const { return m_piece; }

    // Where joins go in an editor text (a join before each position given):
    // every line longer than longest() is cut into pieces of about piece()
    // characters, after a space where there is one near the cut, never inside
    // a surrogate pair nor before a combining mark when that can be helped.
    std::vector<qsizetype> cuts(QStringView text) const;

private:
    void cutLine(const char16_t* chars, qsizetype start, qsizetype end,
                 std::vector<qsizetype>& out) const;

    qsizetype m_longest;
    qsizetype m_piece;
};
