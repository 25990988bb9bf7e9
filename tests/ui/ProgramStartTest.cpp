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
    // Zero also stands for a process that is gone, so a caller testing for a bit fails instead of
    // passing by accident.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // After the seven characters of "SigIgn:" comes a tab and a hexadecimal mask. A value of
    // 1001000 has bits 12 and 24 set, which are signals 13 and 25.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// Starts from the environment of the test itself, so that PATH and library settings stay. `temp`
// must outlive the process started with the result.
QProcessEnvironment environmentWithout(const QStringList& names, const TempDir& temp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : names)
        environment.remove(name);
    // Both are set, because an XDG_CONFIG_HOME inherited from the user would win over HOME. The
    // program then neither reads nor changes the user's own settings.
    environment.insert(QStringLiteral("HOME"), temp.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.file(QStringLiteral("config")));
    return environment;
}

// Removing the two display variables is not enough: an inherited QT_QPA_PLATFORM such as
// "offscreen" would let Qt start with no display at all.
QProcessEnvironment withoutDisplay(const TempDir& temp)
{
    return environmentWithout({QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                               QStringLiteral("QT_QPA_PLATFORM")},
                              temp);
}

struct Finished {
    // Stays -1 when the run did not end, which is none of the codes the tests expect (0, 1 and 2).
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end, which must come soon: none of these shows a window.
Finished runToEnd(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Finished result;
    // False after ten seconds, or when the program could not be started. In both cases the default
    // result goes back, so the caller's check of the exit code fails too.
    if (!process.waitForFinished(10000)) {
        ADD_FAILURE() << "still running: " << program.toStdString();
        process.kill();
        // Waits for the killed process to be gone, so that `process` is not destroyed while it
        // runs.
        process.waitForFinished(5000);
        return result;
    }
    // The exit code means something only after a normal exit, not after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(ProgramStartTest, WithoutADisplayItSaysSoInOneLineAndHowToRunItAsItWasStarted)
{
    TempDir temp;
    // Started by its path, and through a link whose name the shell must quote.
    const QString link = temp.file(QStringLiteral("mon clorvane"));
    ASSERT_TRUE(QFile::link(QStringLiteral(CLORVANE_EXECUTABLE), link));
    // The hint must repeat the program as it was started: the link's own path rather than its
    // target, and in quotes only where the space in the name calls for them.
    const struct {
        QString program;
        QString hint;
    } cases[] = {
        {QStringLiteral(CLORVANE_EXECUTABLE),
         QStringLiteral("xvfb-run -a " CLORVANE_EXECUTABLE "\n")},
        {link, QStringLiteral("xvfb-run -a '%1'\n").arg(link)},
    };
    for (const auto& c : cases) {
        const Finished run = runToEnd(c.program, {}, withoutDisplay(temp));
        EXPECT_EQ(run.exitCode, 1);
        // One newline in all, and the hint below ends with it, so the message and the hint share a
        // single line.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith(c.hint)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("build/app"))) << run.err.toStdString();
    }
}

TEST(ProgramStartTest, HelpAndVersionAnswerWithoutADisplayAndEnd)
{
    TempDir temp;
    // Expected texts are joined from the build's macros, so they follow the version and the path
    // of the program. The short options are held to the same exit code and silence on the error
    // output.
    const struct {
        QString option;
        QString starts;
    } cases[] = {
        {QStringLiteral("--help"),
         QStringLiteral("Utilisation : " CLORVANE_EXECUTABLE " [FICHIER]\n")},
        {QStringLiteral("-h"), QStringLiteral("Utilisation : ")},
        {QStringLiteral("--version"), QStringLiteral("Clorvane " PROJECT_VERSION_TEXT "\n")},
        {QStringLiteral("-v"), QStringLiteral("Clorvane " PROJECT_VERSION_TEXT "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        const Finished run =
            runToEnd(QStringLiteral(CLORVANE_EXECUTABLE), {c.option}, withoutDisplay(temp));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(c.starts)) << run.out.toStdString();
        // An empty error output shows that the missing display was not even mentioned.
        EXPECT_EQ(run.err, QString());
    }
}

// With a display or without one: the arguments are judged first. Qt's own
// options, and their values, are never taken for files.
TEST(ProgramStartTest, AnUnknownOptionOrTwoFilesEndItBeforeAnyWindow)
{
    TempDir temp;
    QProcessEnvironment withDisplay = withoutDisplay(temp);
    // Puts back the variable withoutDisplay() removed: the offscreen platform serves as a display
    // without needing a screen.
    withDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In the third case "-style" takes "Fusion" as its value and "-reverse" takes none, which
    // leaves "a.sec" and "b.txt" as two files. The last case is a single file, but its URL names
    // another host.
    const QStringList cases[] = {
        {QStringLiteral("--aide")},
        {QStringLiteral("a.sec"), QStringLiteral("b.txt")},
        {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("a.sec"),
         QStringLiteral("-reverse"), QStringLiteral("b.txt")},
        {QStringLiteral("-reverse"), QStringLiteral("--bogus")},
        {QStringLiteral("file://serveur.example.org/tmp/a.sec")},
    };
    for (const bool display : {true, false}) {
        for (const QStringList& arguments : cases) {
            SCOPED_TRACE((display ? "with a display: " : "without a display: ") +
                         arguments.join(u' ').toStdString());
            const Finished run = runToEnd(QStringLiteral(CLORVANE_EXECUTABLE), arguments,
                                          display ? withDisplay : withoutDisplay(temp));
            // 2 is for refused arguments and 1 for a missing display, so getting 2 without a
            // display shows that the arguments were judged first.
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_TRUE(run.err.startsWith(QStringLiteral(CLORVANE_EXECUTABLE " : ")))
                << run.err.toStdString();
            EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
            EXPECT_EQ(run.out, QString());
        }
    }
    // One file and Qt's options are no reason to refuse: without a display it
    // is the display that is missing.
    const Finished run =
        runToEnd(QStringLiteral(CLORVANE_EXECUTABLE),
                 {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("a.sec")},
                 withoutDisplay(temp));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("aucun écran graphique"))) << run.err.toStdString();
}

TEST(ProgramStartTest, WithADisplayItShowsTheWindowAndKeepsRunning)
{
    TempDir temp;
    QProcess program;
    QProcessEnvironment environment = environmentWithout({QStringLiteral("DISPLAY")}, temp);
    // Fixes the platform, so the window is shown offscreen even if the test runs inside a desktop
    // session.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CLORVANE_EXECUTABLE), {});
    // waitForFinished() also returns false for a program that never started, so the start is
    // asserted first.
    ASSERT_TRUE(program.waitForStarted(10000));
    // Here the timeout is the success: the program must still be running after a second and a
    // half.
    EXPECT_FALSE(program.waitForFinished(1500)) << "ended with " << program.exitCode() << ": "
                                                << program.readAllStandardError().toStdString();
    // A save past the file-size limit fails with a message instead of the
    // limit's signal ending the program: it ignores that signal.
    EXPECT_TRUE(ignoredSignals(program.processId()) & (quint64(1) << (SIGXFSZ - 1)));
    // Nothing closes the window, so the program is killed, and waited for before `program` and
    // then `temp`, declared first, are destroyed.
    program.kill();
    program.waitForFinished(5000);
}

} // namespace
