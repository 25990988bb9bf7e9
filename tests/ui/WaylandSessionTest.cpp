// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "TempDir.h"

#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

// Run by the Wayland test inside weston, with its X display in DISPLAY.
namespace {

// Guards the cases below: they would prove little on another platform, and the X11 one needs a
// DISPLAY to fall back to.
TEST(WaylandSessionTest, TheseTestsRunOnWayland)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
}

struct Session {
    const char* name;
    bool waylandAlive;
};

void PrintTo(const Session& c, std::ostream* out)
{
    *out << c.name;
}

class WaylandProgramStartTest : public ::testing::TestWithParam<Session> {};

TEST_P(WaylandProgramStartTest, TheProgramShowsItsWindowAndKeepsRunning)
{
    TempDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform forced on the tests must not be passed on, as the program has to choose its own.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("HOME"), temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.file(QStringLiteral("config")));
    // No such display exists, so connecting to Wayland fails while DISPLAY still offers X11.
    if (!GetParam().waylandAlive)
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("clorvane-nowhere"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CLORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The timeout is the success here: false means that the program was still running after two
    // seconds.
    EXPECT_FALSE(program.waitForFinished(2000)) << "ended with " << program.exitCode() << ": "
                                                << program.readAllStandardError().toStdString();
    // Waiting after the kill lets the process end before the QProcess and the temporary directory
    // are destroyed.
    program.kill();
    program.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(Sessions, WaylandProgramStartTest,
                         ::testing::ValuesIn(std::vector<Session>{
                             {"OnWayland", true},
                             {"OnX11WhenTheWaylandDisplayIsGone", false},
                         }),
                         CaseName());

} // namespace
