/*
 * Runs the current test again in a child process under another user id. It asks googletest for the
 * name of the running test, makes a filter of it and starts this same executable through setpriv.
 * The child enters the same test and calls the same function, which returns false there, so the
 * body runs once and no further child is started.
 */
#include "Unprivileged.h"

#include "TempConfig.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

bool ranAsUnprivilegedChild(bool* passed, QString* output)
{
    // Neither `passed` nor `output` is written on this path.
    if (!runningAsRoot())
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Root's runtime and config directories are not the child's to use.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                 filter});
    // A child still running after 60 seconds counts as not passed.
    const bool ended = child.waitForFinished(60000);
    *output = QString::fromLocal8Bit(child.readAll());
    // A filter that matched nothing also exits 0; the child must have run this test.
    *passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
              output->contains(QStringLiteral("[  PASSED  ] 1 test."));
    return true;
}
