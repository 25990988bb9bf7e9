// SPDX-License-Identifier: GPL-3.0-or-later
#include "Module1.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace {

// The format's constants, written out here on purpose: the scrambler's own
// constants must not be the ones the test checks against.
constexpr int FormatPeriod = 251;
constexpr std::uint8_t FormatMask = 0xA5;
// This is 64 whole periods, 16064 bytes, so a key stream cut at a multiple of it carries on at the
// same phase.
constexpr std::size_t ScramblerPadSize = 251 * 64;

// Positions counted from 1: k = P - (i mod P), each byte XORed with k and K.
QByteArray referenceScramble(const QByteArray& text)
{
    QByteArray out = text;
    for (qsizetype j = 0; j < out.size(); ++j) {
        const auto i = static_cast<int>(j + 1);
        const auto k = static_cast<std::uint8_t>(FormatPeriod - (i % FormatPeriod));
        // For i = 1 the key byte is 250 (0xFA), so 'C' (0x43) becomes 0x43 ^ 0xFA ^ 0xA5 = 0x1C.
        // The key depends on the position alone, so a second pass restores the text.
        out[j] = static_cast<char>(static_cast<std::uint8_t>(out[j]) ^ k ^ FormatMask);
    }
    return out;
}

QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    // The distribution is over int because the standard does not allow char types here. Its output
    // may differ between standard libraries, so the tests compare with referenceScramble or with
    // another call, not with stored bytes.
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(byte(generator));
    return out;
}

TEST(CryptText, ScramblesAKnownTextToTheseExactBytes)
{
    // The length is given because the text holds a NUL, where a plain C string would end.
    const QByteArray text("Clorvane\r\n\x00\xE9\xFF", 13);
    const std::array<std::uint8_t, 13> expected{0x1C, 0x30, 0x32, 0x20, 0x25, 0x31, 0x3F,
                                                0x33, 0x5A, 0x5E, 0x55, 0xA3, 0xB4};
    const QByteArray scrambled = Module1::CryptText(text);
    ASSERT_EQ(scrambled.size(), text.size());
    for (std::size_t j = 0; j < expected.size(); ++j)
        EXPECT_EQ(static_cast<std::uint8_t>(scrambled[static_cast<qsizetype>(j)]), expected[j])
            << "at offset " << j;
}

TEST(CryptText, FollowsThePositionRuleOverSeveralPeriods)
{
    // Zeros show the key stream itself; the period boundary is where P or an
    // off-by-one in the phase would show.
    const QByteArray zeros(3 * FormatPeriod + 7, '\0');
    const QByteArray scrambled = Module1::CryptText(zeros);
    EXPECT_EQ(scrambled, referenceScramble(zeros));
    // Index 249 is position 250, with k = 251 - 250 = 1. Index 250 is position 251, where the
    // remainder is 0 and k is 251, not 0; index 251 starts again at 250.
    EXPECT_EQ(static_cast<std::uint8_t>(scrambled[FormatPeriod - 2]), 0x01 ^ FormatMask);
    EXPECT_EQ(static_cast<std::uint8_t>(scrambled[FormatPeriod - 1]), FormatPeriod ^ FormatMask);
    EXPECT_EQ(static_cast<std::uint8_t>(scrambled[FormatPeriod]), (FormatPeriod - 1) ^ FormatMask);

    const QByteArray text = randomBytes(5 * FormatPeriod + 3, 7);
    EXPECT_EQ(Module1::CryptText(text), referenceScramble(text));
}

class CryptTextLength : public ::testing::TestWithParam<qsizetype> {};

TEST_P(CryptTextLength, MatchesTheRuleAndUndoesItself)
{
    const qsizetype length = GetParam();
    const QByteArray text = randomBytes(length, static_cast<unsigned>(length) + 1);
    const QByteArray scrambled = Module1::CryptText(text);
    ASSERT_EQ(scrambled.size(), length);
    EXPECT_EQ(scrambled, referenceScramble(text));
    EXPECT_EQ(Module1::CryptText(scrambled), text);
}

constexpr qsizetype Pad = static_cast<qsizetype>(ScramblerPadSize);
INSTANTIATE_TEST_SUITE_P(AroundBlockBoundaries, CryptTextLength,
                         ::testing::Values(0, 1, FormatPeriod - 1, FormatPeriod, FormatPeriod + 1,
                                           2 * FormatPeriod + 1, Pad - 1, Pad, Pad + 1, 2 * Pad - 1,
                                           3 * Pad + FormatPeriod + 5));

TEST(CryptText, InPlaceAgreesWithByValueAtEveryAlignment)
{
    // At the largest offset, 7, the range ends 90 bytes before the end of the text, so a write
    // just past it lands in bytes that are compared below.
    const QByteArray text = randomBytes(2 * Pad + 100, 42);
    for (qsizetype offset = 0; offset < 8; ++offset) {
        const QByteArray slice = text.mid(offset, 2 * Pad + 3);
        QByteArray buffer = text;
        // data() detaches the buffer from `text`, which stays as the reference. The key starts at
        // position 1 on the first byte of the range, whatever the offset, so the result must equal
        // that of the slice alone.
        Module1::CryptText(buffer.data() + offset, static_cast<std::size_t>(slice.size()));
        EXPECT_EQ(buffer.mid(offset, slice.size()), Module1::CryptText(slice))
            << "offset " << offset;
        EXPECT_EQ(buffer.left(offset), text.left(offset)) << "bytes before the range changed";
        EXPECT_EQ(buffer.mid(offset + slice.size()), text.mid(offset + slice.size()))
            << "bytes after the range changed";
    }
}

TEST(CryptText, LeavesTheCallersSharedCopyAlone)
{
    const QByteArray original = randomBytes(FormatPeriod + 10, 3);
    const QByteArray shared = original; // implicitly shared with `original`
    const QByteArray scrambled = Module1::CryptText(shared);
    EXPECT_EQ(shared, original);
    // A write through the shared storage would change both names alike and leave them equal.
    // Scrambling `original` afresh here would then disagree with `scrambled`.
    EXPECT_EQ(scrambled, referenceScramble(original));
}

TEST(CryptText, EmptyGivesEmpty)
{
    EXPECT_TRUE(Module1::CryptText(QByteArray()).isEmpty());
    char untouched = 'x';
    Module1::CryptText(&untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

} // namespace
