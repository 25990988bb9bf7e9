// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessProgram.h"

#include <cstdio>

HeadlessProgram::HeadlessProgram()
{
    // The private home is already made when this runs. An empty variable counts as unset and
    // becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool HeadlessProgram::ready() const
{
    if (!m_home.ready())
        std::fprintf(stderr, "%s\n", qPrintable(m_home.error()));
    return m_home.ready();
}
