// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleDocument.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

// Words in Windows-1252: \xE9 e acute, \xE0 a grave, \xE7 c cedilla, \x92 the
// typographic apostrophe and \x80 the euro sign, which sits in the part of the
// page that differs from Latin-1.
constexpr std::array<std::string_view, 16> Words = {
    "le",
    "document",
    "s\xE9"
    "curis\xE9",
    "mot",
    "de",
    "passe",
    "fran\xE7"
    "ais",
    "\xE0",
    "l\x92"
    "\xE9"
    "cran",
    "texte",
    "enregistrer",
    "fichier",
    "prix",
    "12\x80",
    "dossier",
    "une",
};

} // namespace

QByteArray sampleDocument(qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    // The seed is fixed, so a given size yields the same text on every run; changing it or the
    // constants changes the input being measured.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after very few
        // steps.
        return seed >> 16;
    };
    qsizetype lineStart = 0;
    // The remainder is 0 to 90, giving a target of 20 to 110. The break comes at the first word
    // end at or past it, so line breaks don't split words.
    qsizetype lineLength = 20 + next() % 91;
    while (out.size() < size) {
        if (out.size() - lineStart >= lineLength) {
            out.append("\r\n", 2);
            lineStart = out.size();
            lineLength = 20 + next() % 91;
            continue;
        }
        const std::string_view word = Words[next() % Words.size()];
        out.append(word.data(), static_cast<qsizetype>(word.size()));
        out.append(' ');
    }
    // The last append can overshoot, so the cut restores the exact size, even in mid-word or
    // between CR and LF.
    out.truncate(size);
    return out;
}

QByteArray linesOf80(qsizetype size, QByteArrayView lineEnd)
{
    constexpr qsizetype Line = 80;
    QByteArray out;
    out.reserve(size + Line);
    std::uint32_t seed = 4242;
    QByteArray line;
    while (out.size() < size) {
        line.clear();
        while (line.size() < Line) {
            seed = seed * 1103515245u + 12345u;
            const std::string_view word = Words[(seed >> 16) % Words.size()];
            line.append(word.data(), static_cast<qsizetype>(word.size()));
            line.append(' ');
        }
        // Whole words overshoot: 75 characters plus "document " make 84, and the cut drops the
        // last four.
        line.truncate(Line);
        out.append(line);
        out.append(lineEnd);
    }
    // Line ends count towards the size: for 200 bytes with a two-byte end, three rounds give 246,
    // leaving 36 characters in the last line.
    out.truncate(size);
    return out;
}
