// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// True when the process runs as root, which ignores file modes: a test of a
// read-only file or folder must then drop privileges or prove nothing.
bool runningAsRoot();

// Some tests need a process of their own: one that runs as an unprivileged
// user (root ignores file modes) or in a private mount namespace with a small
// full file system. The test then runs this program again in such a child,
// filtered to one test, and the child, seeing inChildTest(), runs the body.
namespace ChildTest {

bool inChildTest();

// The environment value `name` given to this child by the parent.
QString parameter(const char* name);

struct Run {
    bool finished = false; // ended by itself in the time allowed
    int exitCode = -1;
    // Finished with status 0 having run one test: a filter that matched
    // nothing also exits 0.
    bool passed = false;
    QString output; // stdout and stderr, merged
};

// Runs the current test again as `launcher` + this program, with `parameters`
// added to the environment. The child makes a private home of its own (HOME
// and the XDG folders), unless `parameters` names HOME: it then keeps that and
// whatever XDG folders `parameters` names.
Run rerunCurrentTest(const QStringList& launcher, const QProcessEnvironment& parameters = {});

// The launcher prefix that runs a program as user and group 65534.
QStringList asUnprivileged();

// As root, and not already in a child, runs the current test again as user
// 65534 and returns that run: the caller checks that it passed and returns.
// Otherwise returns nothing, and the caller runs the test body itself.
std::optional<Run> rerunAsUnprivileged();

// A save in place first copies the document to the saving user's state
// folder. These run a save in a child with a state folder of its own, one that
// any user may write, named by XDG_STATE_HOME; as root the child runs as user
// 65534, otherwise as this user.
//
// runSave() runs `program` with `arguments`, `input` on its standard input;
// the run's output is then the program's standard output alone.
Run runSave(const QString& program, const QStringList& arguments, const QByteArray& input);
// As root, and not already in a child, runs the current test again as user
// 65534 with such a state folder and returns that run: the caller checks that
// it passed and returns. Otherwise returns nothing, and the caller runs the
// test body itself.
std::optional<Run> rerunSaveAsUnprivileged();

} // namespace ChildTest
