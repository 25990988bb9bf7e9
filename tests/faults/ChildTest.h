#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Some faults need a process of their own: one that runs as an unprivileged
// user (root ignores file modes) or in a private mount namespace with a small
// full file system. The test then runs itself again in such a child, filtered
// to the current test, and the child, seeing inChildTest(), runs the body.
namespace ChildTest {

bool inChildTest();

// The environment value `name` given to this child by the parent.
QString parameter(const char* name);

struct Run {
    bool passed = false;
    QString output; // stdout and stderr, merged
};

// Runs the current test again as `launcher` + this program, with `parameters`
// added to the environment. HOME and the runtime directory are the child's own.
Run rerunCurrentTest(const QStringList& launcher, const QProcessEnvironment& parameters = {});

// The launcher prefix that runs a program as user and group 65534.
QStringList asUnprivileged();

} // namespace ChildTest
