// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildTest.h"
#include "FileModes.h"
#include "PrivateHome.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

// Runs a test or a program in a child process, as another user when asked. The rerun functions
// start this same executable with a filter naming the current test, and a marker in the
// environment tells the child to run the body instead of starting another child. runSave() starts
// a given program directly and feeds its standard input. Both ways wait for the child and put its
// outcome in a Run.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

namespace ChildTest {
namespace {

const QString ChildMarker = QStringLiteral("CLORVANE_TEST_CHILD");

// A folder the child may write whatever user it runs as, for its state.
class StateFolder {
public:
    // The folder belongs to the parent's user, so a child running as user 65534 can write there
    // only through the mode for others.
    StateFolder() { setMode(m_dir.path(), 0777); }
    QProcessEnvironment parameters() const
    {
        QProcessEnvironment parameters;
        parameters.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path());
        return parameters;
    }

private:
    TempDir m_dir;
};

// Starts `program` with `arguments`, as `launcher` + program when a launcher
// is given.
void start(QProcess& process, const QStringList& launcher, const QString& program,
           const QStringList& arguments)
{
    if (launcher.isEmpty()) {
        process.start(program, arguments);
        return;
    }
    // The launcher's first item becomes the program started: {"setpriv", "--clear-groups"} runs
    // setpriv with "--clear-groups", then the program's path, then its arguments.
    process.start(launcher.first(), launcher.mid(1) + QStringList{program} + arguments);
}

} // namespace

bool inChildTest()
{
    // Only the presence of the marker counts, not its value.
    return qEnvironmentVariableIsSet(ChildMarker.toLatin1().constData());
}

QString parameter(const char* name)
{
    return qEnvironmentVariable(name);
}

Run rerunCurrentTest(const QStringList& launcher, const QProcessEnvironment& parameters)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This program's private home is not the child's to use (the child may
    // run as another user): without the marker the child makes its own,
    // unless the parameters name the home it is to have.
    const QString homeMarker = QString::fromLatin1(PrivateHome::Marker);
    environment.remove(homeMarker);
    if (parameters.contains(QStringLiteral("HOME")))
        environment.insert(homeMarker, parameters.value(QStringLiteral("HOME")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(ChildMarker, QStringLiteral("1"));
    // Inserted last, so that a caller's parameter replaces an inherited value or one set above.
    environment.insert(parameters);

    // Null outside a running test, so this may be called only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    start(child, launcher, QCoreApplication::applicationFilePath(),
          {QStringLiteral("--gtest_filter=%1.%2")
               .arg(QString::fromLatin1(test->test_suite_name()),
                    QString::fromLatin1(test->name()))});
    Run run;
    // False as well when the child never started or is still running after two minutes; the exit
    // code then stays -1.
    run.finished = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    // A child that skipped its test also exits 0, but counts no passed test and so does not pass
    // here.
    run.passed = run.finished && run.exitCode == 0 &&
                 run.output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return run;
}

QStringList asUnprivileged()
{
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

std::optional<Run> rerunAsUnprivileged()
{
    // The check for a child keeps the rerun test from starting itself again.
    if (!runningAsRoot() || inChildTest())
        return std::nullopt;
    return rerunCurrentTest(asUnprivileged());
}

Run runSave(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    // Declared before the process, so that the folder is removed only after the process object is
    // gone.
    const StateFolder state;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(state.parameters());
    QProcess process;
    process.setProcessEnvironment(environment);
    start(process, runningAsRoot() ? asUnprivileged() : QStringList(), program, arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    // Ends the program's input; one that reads to the end would otherwise wait until the time
    // limit.
    process.closeWriteChannel();
    run.finished = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // `passed` is left false here, even after exit code 0: callers judge by `finished` and
    // `exitCode`.
    return run;
}

std::optional<Run> rerunSaveAsUnprivileged()
{
    if (!runningAsRoot() || inChildTest())
        return std::nullopt;
    // Must outlive the child, which holds as rerunCurrentTest() waits before it returns.
    const StateFolder state;
    return rerunCurrentTest(asUnprivileged(), state.parameters());
}

} // namespace ChildTest
