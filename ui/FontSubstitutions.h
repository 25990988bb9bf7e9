// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// Maps the Windows font names the forms were designed with to free fonts with the
// same metrics from Debian, so that texts take the room they were laid out for.
namespace FontSubstitutions {

void install();

enum Style : unsigned { Regular = 0, Bold = 1, Italic = 2, Underlined = 4 };

// A font the forms were drawn with, named as they name it; the substitutions
// are installed first, so it resolves to its free counterpart.
QFont designedFont(const QString& family, qreal points, unsigned style = Regular);

// The forms' own font, which their controls take unless they name another.
QFont formFont();

} // namespace FontSubstitutions
