// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrivateHome.h"

// The start of a test or benchmark program that makes windows, before its
// application object: a home of its own, and the offscreen platform unless the
// environment names another.
class HeadlessProgram {
public:
    HeadlessProgram();

    // False when the private home could not be made; the reason is printed.
    bool ready() const;

private:
    PrivateHome m_home;
};
