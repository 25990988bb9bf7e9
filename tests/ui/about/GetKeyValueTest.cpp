// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/GetKeyValue.h"

#include "TableRegistry.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using Root = SystemRegistry::Root;
using Type = SystemRegistry::ValueType;

const QString ToolKey = QStringLiteral("SOFTWARE\\Vendor\\Tool");
const QString ToolValue = QStringLiteral("PATH");

// One stored value and what reading it must give. A key can exist without the value, so the two
// are set separately.
struct Case {
    const char* name;
    std::optional<TableRegistry::Value> stored; // nothing: the key has no such value
    bool keyExists;
    Root askedRoot;
    bool expectRead;
    QByteArray expectText;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray repeated(char c, qsizetype n)
{
    return QByteArray(n, c);
}

// The limit is 1024 bytes, zero included. 1023 characters and a zero fit exactly, and so do 1024
// characters without one; 1024 and a zero make 1025 and fail. Lengths are passed explicitly where
// the bytes contain zeros, since a plain literal would be cut at the first. Only one closing zero
// is dropped: "a\0b\0" keeps the zero in its middle.
const Case Cases[] = {
    {"text with its zero", TableRegistry::Value{Type::Text, QByteArray("/usr/bin/tool\0", 14)},
     true, Root::LocalMachine, true, "/usr/bin/tool"},
    {"text without its zero", TableRegistry::Value{Type::Text, "/usr/bin/tool"}, true,
     Root::LocalMachine, true, "/usr/bin/tool"},
    {"empty text", TableRegistry::Value{Type::Text, QByteArray("\0", 1)}, true, Root::LocalMachine,
     true, ""},
    {"no bytes at all", TableRegistry::Value{Type::Text, QByteArray()}, true, Root::LocalMachine,
     true, ""},
    {"zero only at the end counts", TableRegistry::Value{Type::Text, QByteArray("a\0b\0", 4)}, true,
     Root::LocalMachine, true, QByteArray("a\0b", 3)},
    {"fills the buffer with its zero", TableRegistry::Value{Type::Text, repeated('x', 1023) + '\0'},
     true, Root::LocalMachine, true, repeated('x', 1023)},
    {"fills the buffer without a zero", TableRegistry::Value{Type::Text, repeated('x', 1024)}, true,
     Root::LocalMachine, true, repeated('x', 1024)},
    {"longer than the buffer", TableRegistry::Value{Type::Text, repeated('x', 1024) + '\0'}, true,
     Root::LocalMachine, false, ""},
    {"not text", TableRegistry::Value{Type::Number, QByteArray("\x01\0\0\0", 4)}, true,
     Root::LocalMachine, false, ""},
    {"missing value", std::nullopt, true, Root::LocalMachine, false, ""},
    {"missing key", std::nullopt, false, Root::LocalMachine, false, ""},
    {"key under another root", TableRegistry::Value{Type::Text, "/usr/bin/tool"}, true,
     Root::CurrentUser, false, ""},
};

class GetKeyValueTest : public ::testing::TestWithParam<Case> {};

// Besides the result, this checks how the registry was used: one attempt to open, at most one
// query, and every opened key closed, on failure as well.
TEST_P(GetKeyValueTest, ReadsOnlyWhatFitsAndAlwaysClosesTheKey)
{
    const Case& c = GetParam();
    TableRegistry registry;
    if (c.keyExists)
        registry.addKey(Root::LocalMachine, ToolKey);
    if (c.stored)
        registry.set(Root::LocalMachine, ToolKey, ToolValue, *c.stored);

    // Starts with text in it, so that the failing cases prove that the result is emptied and not
    // left as it was.
    QString KeyVal = QStringLiteral("left over from an earlier read");
    const bool read = GetKeyValue(registry, c.askedRoot, ToolKey, ToolValue, KeyVal);

    EXPECT_EQ(read, c.expectRead);
    EXPECT_EQ(KeyVal, QString::fromLatin1(c.expectText));
    EXPECT_EQ(registry.stillOpen(), 0) << "the key was left open";
    EXPECT_EQ(registry.closed, registry.opened);
    // The mask is recorded even when the key does not open, so one entry is expected in every
    // case.
    ASSERT_EQ(registry.accessMasks.size(), 1);
    EXPECT_EQ(registry.accessMasks.front(), 0x2003Fu);
    // A query is expected only if the key opened. A missing value still counts as a query; a
    // missing key or another root does not.
    if (registry.opened > 0) {
        ASSERT_EQ(registry.offeredSizes.size(), 1);
        EXPECT_EQ(registry.offeredSizes.front(), 1024u);
        EXPECT_TRUE(registry.offeredZeroed.front()) << "the buffer must start as zero bytes";
    } else {
        EXPECT_TRUE(registry.offeredSizes.isEmpty()) << "queried a key that did not open";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, GetKeyValueTest, ::testing::ValuesIn(Cases));

// The "è" is stored as two UTF-8 bytes. Decoding them one by one as Latin-1 would give two wrong
// characters, which the ASCII cases above could not show.
TEST(GetKeyValue, ReadsAPathInTheFileSystemEncoding)
{
    TableRegistry registry;
    const QString path = QStringLiteral("/opt/outils système/info");
    registry.setText(Root::LocalMachine, ToolKey, ToolValue, path.toUtf8());
    QString KeyVal;
    ASSERT_TRUE(GetKeyValue(registry, Root::LocalMachine, ToolKey, ToolValue, KeyVal));
    EXPECT_EQ(KeyVal, path);
}

} // namespace
