// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before the application object: Qt reads HOME and the XDG folders once.
    const PrivateHome home;
    if (!home.ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(home.error()));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
