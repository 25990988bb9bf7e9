// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A French-looking text in the document code page with CR LF line ends, lines
// of 20 to 110 characters and a few characters of the page's upper half, the
// same for the same size on every run.
QByteArray sampleDocument(qsizetype size);

// The same words in lines of exactly 80 characters, each ended by `lineEnd`,
// `size` bytes in all (the last line cut where the size ends).
QByteArray linesOf80(qsizetype size, QByteArrayView lineEnd);
