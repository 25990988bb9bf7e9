#pragma once

#include <QString>

// Root reads every directory whatever its mode, so a test about an unreadable
// directory proves nothing as root. Such a test calls this first: as root it
// runs the same test again in a child process as user 65534 and returns true
// when that child ran it and passed (`output` then holds what the child
// printed); the caller returns at once. As any other user it returns false and
// the caller runs the test body itself.
bool ranAsUnprivilegedChild(bool* passed, QString* output);
