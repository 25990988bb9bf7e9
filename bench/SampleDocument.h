// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A French-looking text in the document code page with CR LF line ends, lines
// of 20 to 110 characters and a few characters of the page's upper half, the
// same for the same size on every run.
QByteArray sampleDocument(qsizetype size);
