// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/StartSysInfo.h"

#include "about/AboutTexts.h"
#include "about/DesktopSystemRegistry.h"
#include "FakeToolPath.h"
#include "FileBytes.h"
#include "ScriptedDialogs.h"
#include "TableRegistry.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

namespace {

using Root = SystemRegistry::Root;

// Upper limit for a wait, not a fixed delay: polling stops as soon as the condition holds, so the
// full time is spent just when a file never turns up.
constexpr int StartDeadlineMs = 10000;

// Written out here rather than taken from the code, so a slip in a key name shows.
const QString ToolKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString ToolValue = QStringLiteral("PATH");
const QString FolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString FolderValue = QStringLiteral("MSINFO");

// Polls with the event loop running, so a separately started program gets time to write its file;
// false means the deadline passed first.
bool appears(const QString& file)
{
    return QTest::qWaitFor([&] { return QFile::exists(file); }, StartDeadlineMs);
}

// Trimmed so that a line end written by the tool does not matter when the text is compared.
QByteArray contents(const QString& file)
{
    return readBytes(file).trimmed();
}

// The caller must have queued the message in the dialogs before StartSysInfo ran.
void expectUnavailableMessage(ScriptedDialogs& dialogs)
{
    EXPECT_TRUE(dialogs.finished()) << "the message was not shown";
    EXPECT_EQ(dialogs.lastButtons, UserDialogs::Buttons::Ok);
    EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::None);
}

TEST(StartSysInfo, StartsTheDesktopToolWithoutWaitingForIt)
{
    FakeToolPath path;
    const QString started = path.file(QStringLiteral("started"));
    const QString finished = path.file(QStringLiteral("finished"));
    path.writeTool(QStringLiteral("hardinfo"), started, finished);
    DesktopSystemRegistry registry;
    ScriptedDialogs dialogs;

    StartSysInfo(registry, dialogs);

    // Has to come before the wait below: by the time that wait ends, the tool may have finished
    // too, and the check could no longer tell whether the call had waited.
    EXPECT_FALSE(QFile::exists(finished)) << "returned only after the tool had finished";
    // An ASSERT, since the next check reads this file.
    ASSERT_TRUE(appears(started)) << "the tool was not started";
    EXPECT_EQ(contents(started), "0") << "the tool was given arguments";
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(appears(finished)); // lets the tool end before its directory goes
}

TEST(StartSysInfo, SaysSoWhenTheDesktopHasNoTool)
{
    // No writeTool call follows here, unlike in the test above.
    FakeToolPath path;
    DesktopSystemRegistry registry;
    ScriptedDialogs dialogs;
    dialogs.message(AboutTexts::SysInfoUnavailable);

    StartSysInfo(registry, dialogs);

    expectUnavailableMessage(dialogs);
}

// State of the first key, ToolKey. Absent leaves it unset, whereas EmptyText sets a value that
// holds no characters.
enum class First { Absent, Tool, NoSuchProgram, EmptyText };
enum class Expect { ToolStarted, FolderToolStarted, Message };

// folderKey and folderHasTool are independent: the key can name a folder for which no tool was
// written.
struct Case {
    const char* name;
    First first;
    bool folderKey;
    bool folderHasTool;
    Expect expect;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then print the row's name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// A first key that is present settles the matter: with NoSuchProgram the folder has a working
// tool, yet the message is expected. The folder counts only when the first key is absent.
const Case Cases[] = {
    {"first key wins over the folder", First::Tool, true, true, Expect::ToolStarted},
    {"folder key when the first is missing", First::Absent, true, true, Expect::FolderToolStarted},
    {"folder without the tool in it", First::Absent, true, false, Expect::Message},
    {"first key names no program", First::NoSuchProgram, true, true, Expect::Message},
    {"first key is empty", First::EmptyText, false, false, Expect::Message},
    {"neither key", First::Absent, false, false, Expect::Message},
};

class StartSysInfoKeys : public ::testing::TestWithParam<Case> {};

TEST_P(StartSysInfoKeys, StartsWhatTheKeysNameInTheirOrder)
{
    const Case& c = GetParam();
    FakeToolPath path;
    // Each tool has its own marker file, which is how the checks tell which of the two ran.
    const QString toolStarted = path.file(QStringLiteral("tool-started"));
    const QString folderToolStarted = path.file(QStringLiteral("folder-tool-started"));
    const QString tool = path.writeTool(QStringLiteral("tool"), toolStarted);
    const QString folder = path.file(QStringLiteral("folder"));
    // The name is the folder value joined to the program name by a backslash, which Linux file
    // systems treat as an ordinary character and not as a separator.
    if (c.folderHasTool)
        path.writeTool(QStringLiteral("folder\\MSINFO32.EXE"), folderToolStarted);

    TableRegistry registry;
    switch (c.first) {
    case First::Absent:
        break;
    case First::Tool:
        registry.setText(Root::LocalMachine, ToolKey, ToolValue, QFile::encodeName(tool));
        break;
    case First::NoSuchProgram:
        registry.setText(Root::LocalMachine, ToolKey, ToolValue,
                         QFile::encodeName(path.file(QStringLiteral("missing"))));
        break;
    case First::EmptyText:
        // setText appends a NUL, so the stored value is one byte long, not zero.
        registry.setText(Root::LocalMachine, ToolKey, ToolValue, {});
        break;
    }
    if (c.folderKey)
        registry.setText(Root::LocalMachine, FolderKey, FolderValue, QFile::encodeName(folder));

    ScriptedDialogs dialogs;
    // Queued just for rows that expect it; in the others the dialogs must have shown nothing.
    if (c.expect == Expect::Message)
        dialogs.message(AboutTexts::SysInfoUnavailable);

    StartSysInfo(registry, dialogs);

    // Holds for every row: keys must be closed on the failing routes as well.
    EXPECT_EQ(registry.stillOpen(), 0);
    switch (c.expect) {
    case Expect::ToolStarted:
        EXPECT_TRUE(appears(toolStarted));
        EXPECT_TRUE(dialogs.shown.isEmpty());
        break;
    case Expect::FolderToolStarted:
        EXPECT_TRUE(appears(folderToolStarted));
        EXPECT_TRUE(dialogs.shown.isEmpty());
        break;
    case Expect::Message:
        expectUnavailableMessage(dialogs);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, StartSysInfoKeys, ::testing::ValuesIn(Cases));

} // namespace
