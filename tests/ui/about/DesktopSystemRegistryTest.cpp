// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/DesktopSystemRegistry.h"

#include "about/GetKeyValue.h"
#include "about/SysInfoRegistryKeys.h"
#include "FakeToolPath.h"

#include <gtest/gtest.h>

namespace {

using Root = SystemRegistry::Root;
using Status = SystemRegistry::Status;

QString toolKey()
{
    return SysInfoRegistryKeys::ToolKey;
}

QString toolValue()
{
    return SysInfoRegistryKeys::ToolValue;
}

// The order of preference belongs to the registry, not to the directory: kinfocenter wins although
// it was written second, and hardinfo replaces it as soon as it exists.
TEST(DesktopSystemRegistry, AnswersTheToolPathWithTheFirstToolOfItsOrder)
{
    FakeToolPath path;
    // The scripts are never run here. They only have to be present and executable, so the marker
    // file is of no importance.
    const QString marker = path.file(QStringLiteral("unused"));
    path.writeTool(QStringLiteral("gnome-system-monitor"), marker);
    path.writeTool(QStringLiteral("kinfocenter"), marker);
    DesktopSystemRegistry registry;

    QString KeyVal;
    ASSERT_TRUE(GetKeyValue(registry, Root::LocalMachine, toolKey(), toolValue(), KeyVal));
    EXPECT_EQ(KeyVal, path.file(QStringLiteral("kinfocenter")));

    // Found at every query, so a tool installed later is the one answered.
    path.writeTool(QStringLiteral("hardinfo"), marker);
    ASSERT_TRUE(GetKeyValue(registry, Root::LocalMachine, toolKey(), toolValue(), KeyVal));
    EXPECT_EQ(KeyVal, path.file(QStringLiteral("hardinfo")));
}

// Uses the registry directly, without GetKeyValue(), to check the sizes and status codes that a
// caller depends on.
TEST(DesktopSystemRegistry, StoresTheToolPathAsZeroTerminatedText)
{
    FakeToolPath path;
    const QString tool = path.writeTool(QStringLiteral("hardinfo"), path.file(QStringLiteral("m")));
    DesktopSystemRegistry registry;
    SystemRegistry::Key key{};
    ASSERT_EQ(registry.open(Root::LocalMachine, toolKey(), 0x2003F, key), Status::Success);

    SystemRegistry::ValueType type{};
    QByteArray buffer(1024, '\0');
    quint32 size = 1024;
    ASSERT_EQ(registry.queryValue(key, toolValue(), type, buffer.data(), size), Status::Success);
    EXPECT_EQ(type, SystemRegistry::ValueType::Text);
    // On success the size counts the closing zero, so it is one more than the length of the
    // encoded path.
    EXPECT_EQ(buffer.left(size), QFile::encodeName(tool) + '\0');

    quint32 tooSmall = 4;
    EXPECT_EQ(registry.queryValue(key, toolValue(), type, buffer.data(), tooSmall),
              Status::MoreData);
    // A buffer that is too small is answered with the size needed, written back into the same
    // variable. Here 4 becomes the full size found above.
    EXPECT_EQ(tooSmall, size);

    EXPECT_EQ(registry.close(key), Status::Success);
    // Closing ends the handle for good: a second close and a later query are both refused.
    EXPECT_EQ(registry.close(key), Status::InvalidHandle);
    EXPECT_EQ(registry.queryValue(key, toolValue(), type, buffer.data(), size),
              Status::InvalidHandle);
}

// Tools are present on the PATH, so a refusal comes from the question asked and not from a missing
// tool.
TEST(DesktopSystemRegistry, KnowsNothingElse)
{
    FakeToolPath path;
    path.writeTool(QStringLiteral("hardinfo"), path.file(QStringLiteral("m")));
    path.writeTool(QStringLiteral("MSINFO32.EXE"), path.file(QStringLiteral("m")));
    DesktopSystemRegistry registry;

    struct Ask {
        Root root;
        QString key;
        QString value;
    };
    // The last three each change one part of the question that succeeds elsewhere: the root, the
    // value name, then the key.
    const Ask asks[] = {
        {Root::LocalMachine, SysInfoRegistryKeys::FolderKey, SysInfoRegistryKeys::FolderValue},
        {Root::CurrentUser, toolKey(), toolValue()},
        {Root::LocalMachine, toolKey(), QStringLiteral("MSINFO")},
        {Root::LocalMachine, QStringLiteral("SOFTWARE\\Other"), toolValue()},
    };
    for (const Ask& ask : asks) {
        QString KeyVal;
        EXPECT_FALSE(GetKeyValue(registry, ask.root, ask.key, ask.value, KeyVal))
            << ask.key.toStdString() << " / " << ask.value.toStdString();
        EXPECT_TRUE(KeyVal.isEmpty());
    }
}

// The PATH is an empty directory, so even the right key and value must fail.
TEST(DesktopSystemRegistry, HasNoValueWhenNoToolIsInstalled)
{
    FakeToolPath path;
    DesktopSystemRegistry registry;
    QString KeyVal;
    EXPECT_FALSE(GetKeyValue(registry, Root::LocalMachine, toolKey(), toolValue(), KeyVal));
}

} // namespace
