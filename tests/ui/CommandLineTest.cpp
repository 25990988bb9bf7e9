// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

// What the program makes of its arguments, once Qt has taken its own.
namespace {

using Action = CommandLine::Request::Action;

// Checks how arguments are judged, as text alone and without a window. The first part runs a table
// of cases through CommandLine::parse() with a fixed program name and start folder: a request to
// show the window may carry a file and no text, any other request carries text and no file. The
// second part checks withoutQtOptions(), which takes Qt's options out of a list and leaves the
// rest in order for parse() to judge.
struct Case {
    const char* name;
    QStringList arguments;
    Action action;
    QString fileOrText; // the file for ShowWindow, a part of the text otherwise
};

// GoogleTest finds this function by the argument's type and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses)
{
    const Case& c = GetParam();
    // The expected values are built on these two: relative files are resolved against "/home/léa",
    // and messages start with "./clorvane" as given. The folder need not exist, since only the
    // text of the path is worked on.
    const CommandLine::Request request =
        CommandLine::parse(QStringLiteral("./clorvane"), c.arguments, QStringLiteral("/home/léa"));
    EXPECT_EQ(request.action, c.action);
    if (c.action == Action::ShowWindow) {
        // Compared as standard strings, so that a failure prints readable text. The case without
        // arguments expects an empty file here.
        EXPECT_EQ(request.file.toStdString(), c.fileOrText.toStdString());
        EXPECT_TRUE(request.text.isEmpty());
    } else {
        EXPECT_TRUE(request.file.isEmpty());
        // A part is enough, which lets the help cases name just the usage line; the refusals spell
        // out their whole message.
        EXPECT_TRUE(request.text.contains(c.fileOrText)) << request.text.toStdString();
        // The text brings its own line end, on help, version and refusal alike.
        EXPECT_TRUE(request.text.endsWith(u'\n'));
    }
}

// The program name in it is the one handed to parse(), not a fixed word.
const QString Usage = QStringLiteral("Utilisation : ./clorvane [FICHIER]\n");

// The cases cover three matters. Paths are cleaned: in "//tmp/./x/../a.sec" the doubled slash
// becomes one, "." goes and "x/.." cancels out, giving "/tmp/a.sec"; in an address, %C3%A9 is
// decoded as UTF-8 to é. A lone "-" is a file name, and after "--" even "--help" is one. When
// arguments conflict, help wins over version, an unknown option and two files, version is given
// even with a file present, and an unknown option is refused although a file follows it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"Nothing", {}, Action::ShowWindow, {}},
        // Named as the file dialog names it, absolute and clean, so that the
        // store key is the one a save or a Load from the dialog recorded.
        Case{"RelativeFile",
             {QStringLiteral("notes/../a.sec")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/a.sec")},
        Case{"DotSlash",
             {QStringLiteral("./a.sec")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/a.sec")},
        Case{"UpFromTheFolder",
             {QStringLiteral("../a.sec")},
             Action::ShowWindow,
             QStringLiteral("/home/a.sec")},
        Case{"DoubledSeparators",
             {QStringLiteral("dir//a.sec")},
             Action::ShowWindow,
             QStringLiteral("/home/léa/dir/a.sec")},
        Case{"AbsoluteWithDots",
             {QStringLiteral("//tmp/./x/../a.sec")},
             Action::ShowWindow,
             QStringLiteral("/tmp/a.sec")},
        Case{"AbsoluteFile",
             {QStringLiteral("/tmp/a b.txt")},
             Action::ShowWindow,
             QStringLiteral("/tmp/a b.txt")},
        Case{"FileAddress",
             {QStringLiteral("file:///tmp/caf%C3%A9.sec")},
             Action::ShowWindow,
             QStringLiteral("/tmp/café.sec")},
        Case{"LocalhostAddress",
             {QStringLiteral("file://localhost/tmp/./a.sec")},
             Action::ShowWindow,
             QStringLiteral("/tmp/a.sec")},
        Case{"AddressOfAnotherComputer",
             {QStringLiteral("file://serveur.example.org/tmp/a.sec")},
             Action::Refuse,
             QStringLiteral("./clorvane : « file://serveur.example.org/tmp/a.sec » n'est pas un "
                            "fichier de cet ordinateur ; rien n'a été ouvert\n")},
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

// Before Qt has started (without a display) the program takes Qt's own options
// out itself, with their values, so that the rest is judged as it will be once
// Qt has taken them.
TEST(CommandLineQtOptions, AreTakenOutWithTheirValues)
{
    // A value can be a separate argument or follow "=": "-platform xcb" removes two entries,
    // "-style=Fusion" one, and "-reverse" has no value to remove. One or two dashes make no
    // difference. Names must match whole, so "-dialogs" stays together with the "xp" behind it,
    // and nothing after "--" is touched.
    const struct {
        QStringList arguments;
        QStringList left;
    } cases[] = {
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("a.sec")},
         {QStringLiteral("a.sec")}},
        {{QStringLiteral("--style"), QStringLiteral("Fusion"), QStringLiteral("-reverse"),
          QStringLiteral("--aide")},
         {QStringLiteral("--aide")}},
        {{QStringLiteral("-style=Fusion"), QStringLiteral("-qmljsdebugger=port:1234"),
          QStringLiteral("a.sec"), QStringLiteral("b.txt")},
         {QStringLiteral("a.sec"), QStringLiteral("b.txt")}},
        // Not Qt's: left to be judged.
        {{QStringLiteral("-"), QStringLiteral("-x"), QStringLiteral("--help"),
          QStringLiteral("-dialogs"), QStringLiteral("xp")},
         {QStringLiteral("-"), QStringLiteral("-x"), QStringLiteral("--help"),
          QStringLiteral("-dialogs"), QStringLiteral("xp")}},
        // A value Qt would take is never a file, even one missing at the end.
        {{QStringLiteral("a.sec"), QStringLiteral("-session")}, {QStringLiteral("a.sec")}},
        {{QStringLiteral("--"), QStringLiteral("-reverse")},
         {QStringLiteral("--"), QStringLiteral("-reverse")}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its arguments, since these cases have no name of their own.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Compares whole lists, so what is left must also keep its order.
        EXPECT_EQ(CommandLine::withoutQtOptions(c.arguments), c.left);
    }
}

} // namespace
