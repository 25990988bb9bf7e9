// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempDir.h"

#include <QFile>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// The signals the process `pid` ignores, as a mask (bit N - 1 for signal N).
quint64 ignoredSignals(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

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
    // A save past the file-size limit fails with a message instead of the
    // limit's signal ending the program: it ignores that signal.
    EXPECT_TRUE(ignoredSignals(program.processId()) & (quint64(1) << (SIGXFSZ - 1)));
    program.kill();
    program.waitForFinished(5000);
}

} // namespace
