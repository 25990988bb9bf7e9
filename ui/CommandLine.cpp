// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "DocumentCommands.h"
#include "FileDrop.h"
#include "UiTexts.h"

#include <QUrl>

#include <optional>

namespace CommandLine {
namespace {

bool isOneOf(const QString& argument, const char* shortForm, const char* longForm)
{
    return argument == QLatin1String(shortForm) || argument == QLatin1String(longForm);
}

// A file manager may hand over an address rather than a path; one of another
// computer names no file here.
std::optional<QString> localFile(const QString& argument)
{
    // Only an address with the file scheme goes through FileDrop. A plain path has no such scheme
    // and comes back exactly as typed, so a "#" or "%" in a file name is not read as URL syntax.
    const QUrl address(argument);
    return address.isLocalFile() ? FileDrop::localFile(address) : argument;
}

// Qt's own options, as its application takes them: those followed by a value,
// also written "-NAME=VALUE", and those that stand alone.
const QStringList QtOptionsWithValue = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("title"),
    QStringLiteral("icon"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
};
// Those written "-NAME=VALUE" only.
const QStringList QtOptionsWithEquals = {
    QStringLiteral("qmljsdebugger"),
    QStringLiteral("dialogs"),
    QStringLiteral("fontengine"),
};
const QStringList QtOptionsAlone = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("testability"),
    QStringLiteral("sync"),    QStringLiteral("nograb"),      QStringLiteral("dograb"),
};

} // namespace

// Walks the arguments by index because an option may take the next argument with it: "-platform
// offscreen a.txt" leaves just "a.txt". What is kept stays in its order and original spelling, so
// parse() can still name an unknown option as the user wrote it.
QStringList withoutQtOptions(const QStringList& arguments)
{
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // What follows "--" is files, as parse() takes it.
        if (argument == QLatin1String("--")) {
            // The "--" is kept along with what follows it, since parse() needs it to take a later
            // "-x" as a file.
            left.append(arguments.mid(i));
            break;
        }
        QString name = argument;
        // Only the copy used for the lookup loses a dash; "--style" and "-style" then compare
        // alike.
        if (name.startsWith(QLatin1String("--")))
            name.remove(0, 1);
        // A lone "-" is too short to hold an option name and stays, to be counted as a file by
        // parse().
        if (!name.startsWith(u'-') || name.size() < 2) {
            left.append(argument);
            continue;
        }
        name.remove(0, 1);
        const qsizetype equals = name.indexOf(u'=');
        // For "-style=fusion" the equals sign is at 5 and the name looked up is "style". With
        // nothing before the sign there is no name to match.
        if (equals > 0 && (QtOptionsWithValue.contains(name.left(equals)) ||
                           QtOptionsWithEquals.contains(name.left(equals))))
            continue;
        if (QtOptionsWithValue.contains(name)) {
            // When the option is the last argument, this steps past the end and the loop simply
            // stops.
            ++i; // its value
            continue;
        }
        if (!QtOptionsAlone.contains(name))
            left.append(argument);
    }
    return left;
}

Request parse(const QString& program, const QStringList& arguments, const QString& currentFolder)
{
    QStringList files;
    QString unknown;
    bool version = false;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // After "--" even "-h" is a file name.
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(u'-')) {
            files.append(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (isOneOf(argument, "-h", "--help")) {
            return {Request::Action::Help, {}, UiTexts::Usage.arg(program)};
        } else if (isOneOf(argument, "-v", "--version")) {
            // Only noted here, so that a help option further on still wins.
            version = true;
        } else if (unknown.isEmpty()) {
            unknown = argument;
        }
    }
    // The order of these checks sets the precedence: "-x --version" prints the version, and an
    // unknown option is reported before a surplus of files.
    if (version)
        return {Request::Action::Version,
                {},
                UiTexts::VersionLine.arg(QStringLiteral(CLORVANE_VERSION))};
    // Both values go into one arg() call, so a "%2" within the program's name is not itself
    // replaced.
    if (!unknown.isEmpty())
        return {Request::Action::Refuse, {}, UiTexts::UnknownOption.arg(program, unknown)};
    if (files.size() > 1)
        return {Request::Action::Refuse,
                {},
                UiTexts::SeveralFiles.arg(program, QString::number(files.size()))};
    // The default request shows the window with no file to open.
    if (files.isEmpty())
        return {};
    const std::optional<QString> file = localFile(files.first());
    if (!file)
        return {Request::Action::Refuse, {}, UiTexts::NotLocalFile.arg(program, files.first())};
    return {Request::Action::ShowWindow, DocumentCommands::dialogPath(*file, currentFolder), {}};
}

} // namespace CommandLine
