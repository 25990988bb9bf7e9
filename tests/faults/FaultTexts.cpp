// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultTexts.h"

namespace FaultTexts {

// Fills the text from a linear congruential sequence seeded with `variant`, so the same arguments
// give the same bytes.
QByteArray documentText(qsizetype size, char variant)
{
    QByteArray text(size, Qt::Uninitialized);
    unsigned value = static_cast<unsigned char>(variant);
    for (qsizetype i = 0; i < size; ++i) {
        // With size 79, index 78 gets an ordinary byte, never a CR without its LF.
        if (i % 80 == 78 && i + 1 < size) {
            text[i++] = '\r';
            text[i] = '\n';
            continue;
        }
        value = value * 1103515245u + 12345u;
        char byte = static_cast<char>(value >> 24);
        // Needs a `variant` that is no line break itself.
        if (byte == '\r' || byte == '\n')
            byte = variant;
        text[i] = byte;
    }
    return text;
}

} // namespace FaultTexts
