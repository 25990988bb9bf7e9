// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentCommands.h"
#include "DocumentFiles.h"
#include "DocumentState.h"
#include "FakeDocumentWindow.h"
#include "FileBytes.h"
#include "Module1.h"
#include "PasswordStore.h"
#include "SavePanelCommands.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QFile>

// The commands wired to a scripted user, a fake window and a store in a
// temporary directory, with helpers for real files beside it.
class CommandsFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.finished()) << "the script expected more dialogs";
        EXPECT_EQ(window.busyDepth, 0) << "the wait cursor was left on";
    }

    QString path(const QString& name) const { return temp.file(name); }

    void writeSecured(const QString& file, const QByteArray& documentText)
    {
        writeBytes(file, securedBytes(documentText));
    }
    void protect(const QString& file, const QString& password)
    {
        ASSERT_TRUE(store.write(file, password).ok);
    }

    TempDir temp;
    FakeDocumentWindow window;
    ScriptedDialogs dialogs;
    PasswordStore store{temp.storePath()};
    DocumentState state;
    DocumentCommands commands{state, window, dialogs, store};
    SavePanelCommands panel{state, window, dialogs, store};
};
