/*
 * Runs the current test a second time in a child process, under a launcher such as setpriv if one
 * is given, and judges it by exit status and output. rerunCurrentTest() sets a marker variable in
 * the child's environment; there inChildTest() finds it, so the test can run its body instead of
 * starting another child. Further values pass down the same way and are read with parameter().
 */
#include "ChildTest.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>

namespace ChildTest {
namespace {

const QString ChildMarker = QStringLiteral("CLORVANE_FAULTS_CHILD");

} // namespace

bool inChildTest()
{
    return qEnvironmentVariableIsSet(ChildMarker.toLatin1().constData());
}

QString parameter(const char* name)
{
    return qEnvironmentVariable(name);
}

Run rerunCurrentTest(const QStringList& launcher, const QProcessEnvironment& parameters)
{
    // Null outside a running test, so this may be called only while a test runs.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(ChildMarker, QStringLiteral("1"));
    // Inserted last, so a parameter of the same name replaces a value set above.
    environment.insert(parameters);

    QStringList arguments = launcher.mid(1);
    arguments << QCoreApplication::applicationFilePath() << filter;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(launcher.isEmpty() ? QCoreApplication::applicationFilePath() : launcher.first(),
                launcher.isEmpty() ? QStringList{filter} : arguments);
    Run run;
    // False after two minutes or when the launcher cannot start; either way passed ends up false.
    const bool ended = child.waitForFinished(120000);
    run.output = QString::fromLocal8Bit(child.readAll());
    // A filter that matched nothing also exits 0: the child must have run the test.
    run.passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                 run.output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return run;
}

QStringList asUnprivileged()
{
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
}

} // namespace ChildTest
