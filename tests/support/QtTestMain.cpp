// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessProgram.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before the application object: Qt reads HOME and the XDG folders once.
    const HeadlessProgram program;
    if (!program.ready())
        return 1;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
