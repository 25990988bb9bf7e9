// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontSubstitutions.h"

namespace FontSubstitutions {
namespace {

struct Substitution {
    const char* designed;
    const char* installed; // Debian package in the comment
};

constexpr Substitution substitutions[] = {
    {"Comic Sans MS", "Comic Neue"},      // fonts-comic-neue
    {"Monotype Corsiva", "Z003"},         // fonts-urw-base35
    {"MS Sans Serif", "Liberation Sans"}, // fonts-liberation
};

} // namespace

void install()
{
    for (const Substitution& s : substitutions)
        QFont::insertSubstitution(QString::fromLatin1(s.designed),
                                  QString::fromLatin1(s.installed));
}

QFont designedFont(const QString& family, qreal points, unsigned style)
{
    static const bool installed = (install(), true);
    Q_UNUSED(installed);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold((style & Bold) != 0);
    font.setItalic((style & Italic) != 0);
    font.setUnderline((style & Underlined) != 0);
    return font;
}

QFont formFont()
{
    // The classic 8-point dialog font, which the forms' controls were sized for.
    return designedFont(QStringLiteral("MS Sans Serif"), 8);
}

} // namespace FontSubstitutions
