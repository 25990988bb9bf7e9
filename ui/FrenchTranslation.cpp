// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrenchTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The names Qt's file dialog gives in its type column to what is not a file.
// Qt 6 moved them to a context of their own, which its French catalogue does not
// have yet, so the dialog showed "Folder" beside French headings.
class FileTypeNames : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* source;
            const char* french;
        } names[] = {
            {"Drive", "Lecteur"},
            {"Folder", "Dossier"},
            {"Shortcut", "Raccourci"},
            {"Unknown", "Inconnu"},
        };
        for (const auto& name : names) {
            if (qstrcmp(source, name.source) == 0)
                return QString::fromUtf8(name.french);
        }
        return {};
    }
};

} // namespace

namespace FrenchTranslation {

bool install(QCoreApplication& application)
{
    QCoreApplication::installTranslator(new FileTypeNames(&application));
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
