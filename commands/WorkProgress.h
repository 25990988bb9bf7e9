// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A read, a write or the building of a text that may take long: the window
// answers between its steps, shows how far it is once it has lasted a while,
// and lets the user cancel it. Keys and menus wait until it ends.
class WorkProgress {
public:
    virtual ~WorkProgress() = default;
    // `done` of `total` is done; lets the window answer. False once the user
    // has cancelled; the work then stops and undoes what it did.
    virtual bool advance(qint64 done, qint64 total) = 0;
};
