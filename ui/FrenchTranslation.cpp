// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrenchTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace FrenchTranslation {

bool install(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_fr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool standardButtonsTranslated()
{
    // The context and source text under which Qt looks up its standard button texts.
    return QCoreApplication::translate("QPlatformTheme", "&Yes") != QLatin1String("&Yes");
}

} // namespace FrenchTranslation
