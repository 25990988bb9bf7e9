// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "UiTexts.h"

#include <QDir>
#include <QUrl>

namespace CommandLine {
namespace {

// Turns the arguments into one Request: a single pass collects file names, the first unknown
// option and a wish for the version, and the checks after it rank them. Help alone is answered
// inside the loop. The one file accepted is made absolute before it is returned.
bool isOneOf(const QString& argument, const char* shortForm, const char* longForm)
{
    return argument == QLatin1String(shortForm) || argument == QLatin1String(longForm);
}

// A file manager may hand over an address rather than a path.
QString absoluteFile(const QString& argument, const QString& currentFolder)
{
    const QUrl address(argument);
    const QString path = address.isLocalFile() ? address.toLocalFile() : argument;
    return QDir(currentFolder).absoluteFilePath(path);
}

} // namespace

Request parse(const QString& program, const QStringList& arguments, const QString& currentFolder)
{
    QStringList files;
    QString unknown;
    bool version = false;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" counts as a file name, and after "--" so does "-x".
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(u'-')) {
            files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (isOneOf(argument, "-h", "--help")) {
            return {Request::Action::Help, {}, UiTexts::Usage.arg(program)};
        } else if (isOneOf(argument, "-v", "--version")) {
            version = true;
        } else if (unknown.isEmpty()) {
            unknown = argument;
        }
    }
    // Tested before the errors, so "-x -v" prints the version.
    if (version)
        return {Request::Action::Version,
                {},
                UiTexts::VersionLine.arg(QStringLiteral(CLORVANE_VERSION))};
    if (!unknown.isEmpty())
        return {Request::Action::Refuse, {}, UiTexts::UnknownOption.arg(program, unknown)};
    if (files.size() > 1)
        return {Request::Action::Refuse,
                {},
                UiTexts::SeveralFiles.arg(program, QString::number(files.size()))};
    if (files.isEmpty())
        return {};
    return {Request::Action::ShowWindow, absoluteFile(files.first(), currentFolder), {}};
}

} // namespace CommandLine
