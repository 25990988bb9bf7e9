#include "DocumentCodePage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace DocumentCodePage;

QByteArray everyByte()
{
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<char>(b);
    return bytes;
}

TEST(DocumentCodePage, EveryByteValueRoundTrips)
{
    const QByteArray bytes = everyByte();
    const QString text = decode(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encode(text), bytes);
    // Distinct bytes must decode to distinct characters, or two documents
    // would show the same.
    for (int a = 0; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(text.at(a), text.at(b)) << a << " and " << b;
    }
}

struct KnownMapping {
    unsigned char byte;
    char16_t unicode;
};

void PrintTo(const KnownMapping& m, std::ostream* os)
{
    *os << std::hex << "byte 0x" << int(m.byte) << " U+" << int(m.unicode);
}

class CodePageMapping : public ::testing::TestWithParam<KnownMapping> {};

TEST_P(CodePageMapping, DecodesAndEncodesBothWays)
{
    const KnownMapping m = GetParam();
    const QByteArray byte(1, static_cast<char>(m.byte));
    const QString character(QChar(m.unicode));
    EXPECT_EQ(decode(byte), character);
    EXPECT_EQ(encode(character), byte);
}

INSTANTIATE_TEST_SUITE_P(
    Windows1252, CodePageMapping,
    ::testing::Values(
        // The five bytes the page leaves unassigned keep their number.
        KnownMapping{0x81, 0x0081}, KnownMapping{0x8D, 0x008D}, KnownMapping{0x8F, 0x008F},
        KnownMapping{0x90, 0x0090}, KnownMapping{0x9D, 0x009D}, KnownMapping{0x80, 0x20AC},
        KnownMapping{0x9F, 0x0178}, KnownMapping{0x8C, 0x0152}, KnownMapping{0x92, 0x2019},
        KnownMapping{0x85, 0x2026}, KnownMapping{0xE9, 0x00E9}, KnownMapping{0xA0, 0x00A0},
        KnownMapping{0xFF, 0x00FF}, KnownMapping{0x00, 0x0000}, KnownMapping{0x7F, 0x007F},
        KnownMapping{0x0D, 0x000D}, KnownMapping{0x0A, 0x000A}));

struct UnmappableCase {
    const char* name;
    QString text;
    QByteArray expected;
};

void PrintTo(const UnmappableCase& c, std::ostream* os)
{
    *os << c.name;
}

class Unmappable : public ::testing::TestWithParam<UnmappableCase> {};

TEST_P(Unmappable, BecomesOneQuestionMarkPerCharacter)
{
    const UnmappableCase& c = GetParam();
    EXPECT_EQ(encode(c.text), c.expected);
    EXPECT_EQ(fromEditorText(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Unmappable,
    ::testing::Values(
        UnmappableCase{"Emoji", QStringLiteral("a\U0001F600b"), "a?b"},
        UnmappableCase{"TwoEmoji", QStringLiteral("\U0001F600\U0001F4A9"), "??"},
        UnmappableCase{"Cjk", QStringLiteral("x\u4E2Dy"), "x?y"},
        UnmappableCase{"Cyrillic", QStringLiteral("\u0416"), "?"},
        // U+0080 and U+0098 are not in the page even though 0x80 and 0x98 are bytes of it.
        UnmappableCase{"C1WithoutCode", QString(QChar(0x0080)) + QChar(0x0098), "??"},
        UnmappableCase{"LoneHighSurrogate", QString(QChar(0xD83D)) + u'z', "?z"},
        UnmappableCase{"LoneLowSurrogate", QString(QChar(0xDE00)) + u'z', "?z"},
        UnmappableCase{"HighSurrogateAtEnd", QString(u'z') + QChar(0xD83D), "z?"},
        UnmappableCase{"HighBeforePair", QString(QChar(0xD83D)) + QStringLiteral("\U0001F600"),
                       "??"},
        UnmappableCase{"Accented", QStringLiteral("\u00E9t\u00E9 \u20AC"),
                       QByteArray("\xE9t\xE9 \x80")}),
    [](const auto& info) { return std::string(info.param.name); });

struct IncomingCase {
    const char* name;
    QByteArray document;
    QString editor;
};

void PrintTo(const IncomingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IncomingLineBreaks : public ::testing::TestWithParam<IncomingCase> {};

TEST_P(IncomingLineBreaks, BecomeOneNewlineEach)
{
    EXPECT_EQ(toEditorText(GetParam().document), GetParam().editor);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, IncomingLineBreaks,
    ::testing::Values(IncomingCase{"CrLf", "a\r\nb", QStringLiteral("a\nb")},
                      IncomingCase{"LoneCr", "a\rb", QStringLiteral("a\nb")},
                      IncomingCase{"LoneLf", "a\nb", QStringLiteral("a\nb")},
                      IncomingCase{"CrCrLf", "a\r\r\nb", QStringLiteral("a\n\nb")},
                      IncomingCase{"LfCr", "a\n\rb", QStringLiteral("a\n\nb")},
                      IncomingCase{"TrailingCr", "a\r", QStringLiteral("a\n")},
                      IncomingCase{"TrailingCrLf", "a\r\n", QStringLiteral("a\n")},
                      IncomingCase{"OnlyBreaks", "\r\n\r\n\n\r", QStringLiteral("\n\n\n\n")},
                      IncomingCase{"Empty", "", QString()},
                      IncomingCase{"CodePageToo", "\x80\r\n\xE9",
                                   QStringLiteral("\u20AC\n\u00E9")}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutgoingCase {
    const char* name;
    QString editor;
    QByteArray document;
};

void PrintTo(const OutgoingCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutgoingLineBreaks : public ::testing::TestWithParam<OutgoingCase> {};

TEST_P(OutgoingLineBreaks, BecomeCrLf)
{
    EXPECT_EQ(fromEditorText(GetParam().editor), GetParam().document);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, OutgoingLineBreaks,
    ::testing::Values(
        OutgoingCase{"Newline", QStringLiteral("a\nb"), "a\r\nb"},
        OutgoingCase{"ParagraphSeparator", QString(u'a') + QChar(0x2029) + u'b', "a\r\nb"},
        OutgoingCase{"LineSeparator", QString(u'a') + QChar(0x2028) + u'b', "a\r\nb"},
        OutgoingCase{"LeadingAndTrailing", QStringLiteral("\nx\n"), "\r\nx\r\n"},
        OutgoingCase{"Consecutive", QStringLiteral("\n\n\n"), "\r\n\r\n\r\n"},
        OutgoingCase{"WithUnmappable", QStringLiteral("\U0001F600\n\u4E2D"), "?\r\n?"},
        OutgoingCase{"Empty", QString(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentCodePage, EncodeAloneKeepsLineBreaksAsTheyAre)
{
    EXPECT_EQ(encode(QStringLiteral("a\nb\r\nc\rd")), QByteArray("a\nb\r\nc\rd"));
    EXPECT_EQ(decode(QByteArray("a\nb\r\nc\rd")), QStringLiteral("a\nb\r\nc\rd"));
}

// The wide paths take text in blocks and treat marked characters inside a
// block; a fault there shows only for a character at some lanes, or for two
// marked characters at some distance. Every kind of character that is not
// merely narrowed goes at every position of a text long enough for blocks,
// alone and followed by another at every distance.
struct SpecialCharacter {
    const char* name;
    QString text;
    QByteArray fromEditor; // what fromEditorText gives
    QByteArray encoded;    // what encode gives
};

const SpecialCharacter specials[] = {
    {"LF", QStringLiteral("\n"), "\r\n", "\n"},
    {"ParagraphSeparator", QString(QChar(0x2029)), "\r\n", "?"},
    {"LineSeparator", QString(QChar(0x2028)), "\r\n", "?"},
    {"Euro", QStringLiteral("\u20AC"), "\x80", "\x80"},
    {"Apostrophe", QStringLiteral("\u2019"), "\x92", "\x92"},
    {"UnassignedC1", QString(QChar(0x008D)), "\x8D", "\x8D"},
    {"C1WithoutCode", QString(QChar(0x0080)), "?", "?"},
    {"Cjk", QStringLiteral("\u4E2D"), "?", "?"},
    {"SurrogatePair", QStringLiteral("\U0001F600"), "?", "?"},
    {"LoneHigh", QString(QChar(0xD83D)), "?", "?"},
    {"LoneLow", QString(QChar(0xDE00)), "?", "?"},
    {"YDiaeresis", QStringLiteral("\u00FF"), "\xFF", "\xFF"},
    {"Nul", QString(QChar(0)), QByteArray(1, '\0'), QByteArray(1, '\0')},
};

// Plain text that narrows as it is, different at each position.
QByteArray filler(qsizetype length, qsizetype from)
{
    QByteArray text;
    for (qsizetype i = 0; i < length; ++i)
        text.append(char('a' + (from + i) % 26));
    return text;
}

TEST(DocumentCodePage, SpecialCharactersAtEveryLaneAndDistance)
{
    constexpr qsizetype Length = 100;
    for (const SpecialCharacter& first : specials) {
        for (const SpecialCharacter& second : specials) {
            // Two lone halves side by side are a pair.
            const bool makePair =
                first.text.at(0).isHighSurrogate() && second.text.at(0).isLowSurrogate();
            for (qsizetype at = 0; at <= 40; ++at) {
                for (qsizetype gap = makePair ? 1 : 0; gap <= 36; ++gap) {
                    const QByteArray before = filler(at, 0);
                    const QByteArray between = filler(gap, at);
                    const QByteArray after = filler(Length - at - gap, at + gap);
                    const QString editor = QString::fromLatin1(before) + first.text +
                                           QString::fromLatin1(between) + second.text +
                                           QString::fromLatin1(after);
                    ASSERT_EQ(fromEditorText(editor),
                              before + first.fromEditor + between + second.fromEditor + after)
                        << first.name << " at " << at << ", " << second.name << " " << gap
                        << " later";
                    ASSERT_EQ(encode(editor),
                              before + first.encoded + between + second.encoded + after)
                        << first.name << " at " << at << ", " << second.name << " " << gap
                        << " later";
                }
            }
        }
    }
}

TEST(DocumentCodePage, EditorRoundTripOfEveryByteButCarriageReturn)
{
    // A document with CR LF line ends and every other byte value comes back
    // from the editor byte for byte; only a lone LF or CR is normalised.
    QByteArray document;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n')
            continue;
        document.append(static_cast<char>(b));
        if (b % 16 == 0)
            document.append("\r\n");
    }
    EXPECT_EQ(fromEditorText(toEditorText(document)), document);
}

} // namespace
