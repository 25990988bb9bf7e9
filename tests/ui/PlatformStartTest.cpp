// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The real executable is started with display variables that lead nowhere, and must end by itself
// with code 1 and one line of its own. A case holds the variables to set on an environment cleared
// of the inherited ones, so it alone decides which platform is tried. The same variables are then
// looked for in the output, and the name labels the case in test reports.
struct DeadDisplay {
    const char* name;
    QStringList variables; // NAME=value
};

void PrintTo(const DeadDisplay& c, std::ostream* out)
{
    *out << c.name;
}

class PlatformStartTest : public ::testing::TestWithParam<DeadDisplay> {};

TEST_P(PlatformStartTest, NoPlatformStartingEndsWithTheProgramsOwnLineNotAnAbort)
{
    TempDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Left in place, a display of the session running the tests could let the program start, and
    // QT_DEBUG_PLUGINS would add lines to an output that must have exactly one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_DEBUG_PLUGINS"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HOME"), temp.path());
    // A Wayland display given by a bare name is looked up as a socket in this directory, and the
    // fresh temporary one has no such socket.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.file(QStringLiteral("config")));
    // The first section is the name. The second runs from the first '=' to the end, so
    // "DISPLAY=:9731" gives DISPLAY and ":9731", and a value holding '=' would stay whole.
    for (const QString& variable : GetParam().variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    // Both channels are read as one, so the count of one line covers standard output and standard
    // error together.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CLORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(10000));

    const QString output = QString::fromUtf8(program.readAll());
    // A program ended by a signal, as by abort(), gives CrashExit here.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(output.count(QLatin1Char('\n')), 1) << output.toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("clorvane : l'écran graphique ne peut pas être "
                                                 "ouvert (")))
        << output.toStdString();
    for (const QString& variable : GetParam().variables)
        EXPECT_TRUE(output.contains(variable)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("qt6-wayland"))) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Displays, PlatformStartTest,
                         ::testing::ValuesIn(std::vector<DeadDisplay>{
                             {"WaylandAsked",
                              {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=clorvane-nowhere"}},
                             {"WaylandSessionWithoutX11", {"WAYLAND_DISPLAY=clorvane-nowhere"}},
                             {"DeadX11Display", {"DISPLAY=:9731"}},
                             {"BothDead", {"WAYLAND_DISPLAY=clorvane-nowhere", "DISPLAY=:9731"}},
                             {"X11Asked", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:9731"}},
                         }),
                         CaseName());

} // namespace
