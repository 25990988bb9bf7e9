// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Texts for the fault tests; whole-file bytes and modes come from tests/support.
namespace FaultTexts {

// A document text of `size` bytes, lines of every non-line-break byte value
// ended by CR LF, different for each `variant`: a text the editor gives back
// unchanged.
QByteArray documentText(qsizetype size, char variant);

} // namespace FaultTexts
