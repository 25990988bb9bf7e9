// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

// What the program makes of its arguments, once Qt has taken its own.
namespace {

using Action = CommandLine::Request::Action;

// Feeds argument lists to CommandLine::parse and checks the request that comes back: show the
// window, print help or version text, or refuse. A single parameterised test serves all the cases,
// with one expected string whose meaning depends on the action. The program name and working
// directory are passed in as fixed values, so the results don't depend on where the test runs.
struct Case {
    const char* name;
    QStringList arguments;
    Action action;
    QString fileOrText; // the file for ShowWindow, a part of the text otherwise
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses)
{
    const Case& c = GetParam();
    const CommandLine::Request request =
        CommandLine::parse(QStringLiteral("./clorvane"), c.arguments, QStringLiteral("/home/léa"));
    EXPECT_EQ(request.action, c.action);
    // A request carries either a file or a text, and the other must be empty. The file is compared
    // whole, and is empty when no argument was given.
    if (c.action == Action::ShowWindow) {
        EXPECT_EQ(request.file.toStdString(), c.fileOrText.toStdString());
        EXPECT_TRUE(request.text.isEmpty());
    } else {
        EXPECT_TRUE(request.file.isEmpty());
        // A part is enough here, so the help may go on after its usage line. The closing newline
        // is checked separately because the text is meant for a terminal.
        EXPECT_TRUE(request.text.contains(c.fileOrText)) << request.text.toStdString();
        EXPECT_TRUE(request.text.endsWith(u'\n'));
    }
}

// The line both spellings of the help option must produce, with the program name as it was passed
// to parse.
const QString Usage = QStringLiteral("Utilisation : ./clorvane [FICHIER]\n");

// Several cases fix which rule wins. In HelpWinsOverEverything the list also holds an unknown
// option, two files and --version, yet -h at the end decides. ShortVersion drops the file beside
// it. After "--" an argument is a file name even if it looks like an option, so "--help" becomes
// "/home/léa/--help".
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"Nothing", {}, Action::ShowWindow, {}},
        // Made absolute, and otherwise used as the string it is: the store key
        // of a document is its path as given.
        Case{"RelativeFile",
             {QStringLiteral("notes/../a.sec")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/notes/../a.sec")},
        Case{"AbsoluteFile",
             {QStringLiteral("/tmp/a b.txt")},
             Action::ShowWindow,
             QStringLiteral("/tmp/a b.txt")},
        Case{"FileAddress",
             {QStringLiteral("file:///tmp/caf%C3%A9.sec")},
             Action::ShowWindow,
             QStringLiteral("/tmp/café.sec")},
        Case{"DashIsAFile",
             {QStringLiteral("-")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/-")},
        Case{"AfterDoubleDash",
             {QStringLiteral("--"), QStringLiteral("--help")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/--help")},
        Case{"Help", {QStringLiteral("--help")}, Action::Help, Usage},
        Case{"ShortHelp", {QStringLiteral("-h")}, Action::Help, Usage},
        Case{"HelpWinsOverEverything",
             {QStringLiteral("a"), QStringLiteral("-x"), QStringLiteral("b"),
              QStringLiteral("--version"), QStringLiteral("-h")},
             Action::Help,
             Usage},
        Case{"Version",
             {QStringLiteral("--version")},
             Action::Version,
             QStringLiteral("Clorvane " PROJECT_VERSION_TEXT "\n")},
        Case{"ShortVersion",
             {QStringLiteral("-v"), QStringLiteral("a")},
             Action::Version,
             QStringLiteral("Clorvane " PROJECT_VERSION_TEXT "\n")},
        Case{"UnknownOption",
             {QStringLiteral("--aide"), QStringLiteral("a.sec")},
             Action::Refuse,
             QStringLiteral("./clorvane : option inconnue « --aide » ; « ./clorvane --help » "
                            "donne les options\n")},
        Case{"TwoFiles",
             {QStringLiteral("a.sec"), QStringLiteral("b.txt")},
             Action::Refuse,
             QStringLiteral("./clorvane : un seul fichier peut être ouvert à la fois, et 2 ont "
                            "été donnés ; rien n'a été ouvert\n")}),
    CaseName());

} // namespace
