// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommonDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Shows a file dialog whose settings live in the base class. showOpen() builds a new dialog on
// each call, feeds it the stored title, filter and last folder, and stores the chosen name. On
// cancel it returns false and leaves the stored name unchanged.
CommonDialog::CommonDialog(QWidget* parent)
    : m_parent(parent)
{
}

QStringList CommonDialog::toQtNameFilters(const QString& filter)
{
    QStringList nameFilters;
    const QStringList items = filter.split(QLatin1Char('|'));
    // Items go in pairs, a description and then its patterns. An odd last item has no partner:
    // "A|*.txt|B" gives "A (*.txt)" and "B (*)".
    for (qsizetype i = 0; i < items.size(); i += 2) {
        const QString description = items.at(i).trimmed();
        QStringList patterns;
        if (i + 1 < items.size()) {
            for (const QString& pattern : items.at(i + 1).split(QLatin1Char(';')))
                if (!pattern.trimmed().isEmpty())
                    patterns.append(pattern.trimmed());
        }
        // An empty filter splits into one empty item, dropped here, so showOpen() sets no filters.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns.append(QStringLiteral("*"));
        // Qt reads the patterns from the last parentheses, so a description that
        // holds parentheses of its own keeps them as text.
        nameFilters.append((description.isEmpty() ? patterns.join(QLatin1Char(' ')) : description) +
                           QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                           QLatin1Char(')'));
    }
    return nameFilters;
}

bool CommonDialog::showOpen()
{
    QFileDialog dialog(m_parent, dialogTitle());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Shows each filter as its description alone, as it was written.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList nameFilters = toQtNameFilters(filter());
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    // If the last file's folder no longer exists, the dialog starts in the working directory.
    const QFileInfo last(fileName());
    dialog.setDirectory(!fileName().isEmpty() && last.absoluteDir().exists() ? last.absolutePath()
                                                                             : QDir::currentPath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    setFileName(dialog.selectedFiles().constFirst());
    return true;
}
