#include "FontSubstitutions.h"

#include <QFont>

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

} // namespace FontSubstitutions
