// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment environmentWithout(const QStringList& names, const TempDir& temp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names)
        environment.remove(name);
    environment.insert(QStringLiteral("HOME"), temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.file(QStringLiteral("config")));
    return environment;
}

TEST(ProgramStartTest, WithoutADisplayItSaysSoInOneLineAndHowToRunIt)
{
    TempDir temp;
    QProcess program;
    program.setProcessEnvironment(
        environmentWithout({QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                            QStringLiteral("QT_QPA_PLATFORM")},
                           temp));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(CLORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForFinished(10000));

    const QString output = QString::fromUtf8(program.readAll());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(output.count(QLatin1Char('\n')), 1) << output.toStdString();
    EXPECT_TRUE(output.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(output.contains(QStringLiteral("xvfb-run -a build/app/clorvane")))
        << output.toStdString();
}

TEST(ProgramStartTest, WithADisplayItShowsTheWindowAndKeepsRunning)
{
    TempDir temp;
    QProcess program;
    QProcessEnvironment environment = environmentWithout({QStringLiteral("DISPLAY")}, temp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CLORVANE_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << "ended with " << program.exitCode() << ": "
                                                << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished(5000);
}

} // namespace
