// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "CaseName.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>

namespace {

using namespace DocumentCodePage;

// The byte at each index equals the index, so a mismatch found at position n is a fault of byte n.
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
    // One byte must give exactly one UTF-16 unit; the pair loop below relies on this when it uses
    // byte values as indexes into the text.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encode(text), bytes);
    // Distinct bytes must decode to distinct characters, or two documents
    // would show the same.
    for (int a = 0; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(text.at(a), text.at(b)) << a << " and " << b;
    }
}

// One char16_t is enough for the character, as the whole code page lies below U+10000.
struct KnownMapping {
    unsigned char byte;
    char16_t unicode;
};

// GoogleTest finds this by the namespace of its argument, so it must stay beside the type. The
// casts to int print numbers where a raw unsigned char would print as a character.
void PrintTo(const KnownMapping& m, std::ostream* os)
{
    *os << std::hex << "byte 0x" << int(m.byte) << " U+" << int(m.unicode);
}

class CodePageMapping : public ::testing::TestWithParam<KnownMapping> {};

TEST_P(CodePageMapping, DecodesAndEncodesBothWays)
{
    const KnownMapping m = GetParam();
    // Built by count and value, so that 0x00 gives an array of one byte and not an empty one.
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

// The whole of 0x80..0x9F against the system's own Windows-1252 decoder; the
// five bytes it leaves unassigned keep their number.
TEST(CodePageRange, EveryByteOf0x80To0x9FIsTheSystemsWindows1252)
{
    QStringDecoder system("windows-1252");
    ASSERT_TRUE(system.isValid()) << "Qt was built without this code page";
    for (int b = 0x80; b < 0xA0; ++b) {
        SCOPED_TRACE(b);
        const QByteArray byte(1, static_cast<char>(b));
        QString expected = system.decode(byte);
        ASSERT_EQ(expected.size(), 1);
        // A decoder may answer U+FFFD for an unassigned byte or pass its number through. Both are
        // accepted: for 0x81 either answer ends up as an expected U+0081.
        if (expected.at(0) == QChar::ReplacementCharacter)
            expected = QChar(b);
        EXPECT_EQ(decode(byte), expected);
        EXPECT_EQ(encode(expected), byte);
    }
}

// The text goes in as UTF-16, so a case can hold half of a surrogate pair, which no valid text
// could.
struct UnmappableCase {
    const char* name;
    QString text;
    QByteArray expected;
    // What unkeptCharacters reports before a save.
    qsizetype unkept;
    // The code point of the first lost character, whole even when it takes two units (0x1F600 for
    // the emoji), or the bare half when it stands alone. It is 0 when nothing is lost.
    char32_t first;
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
    const Unkept unkept = unkeptCharacters(c.text);
    EXPECT_EQ(unkept.count, c.unkept);
    EXPECT_EQ(unkept.first, c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Unmappable,
    ::testing::Values(
        UnmappableCase{"Emoji", QStringLiteral("a\U0001F600b"), "a?b", 1, 0x1F600},
        UnmappableCase{"TwoEmoji", QStringLiteral("\U0001F600\U0001F4A9"), "??", 2, 0x1F600},
        UnmappableCase{"Cjk", QStringLiteral("x\u4E2Dy"), "x?y", 1, 0x4E2D},
        UnmappableCase{"Cyrillic", QStringLiteral("\u0416"), "?", 1, 0x0416},
        // U+0080 and U+0098 are not in the page even though 0x80 and 0x98 are bytes of it.
        UnmappableCase{"C1WithoutCode", QString(QChar(0x0080)) + QChar(0x0098), "??", 2, 0x0080},
        UnmappableCase{"LoneHighSurrogate", QString(QChar(0xD83D)) + u'z', "?z", 1, 0xD83D},
        UnmappableCase{"LoneLowSurrogate", QString(QChar(0xDE00)) + u'z', "?z", 1, 0xDE00},
        UnmappableCase{"HighSurrogateAtEnd", QString(u'z') + QChar(0xD83D), "z?", 1, 0xD83D},
        UnmappableCase{"HighBeforePair", QString(QChar(0xD83D)) + QStringLiteral("\U0001F600"),
                       "??", 2, 0xD83D},
        UnmappableCase{"Accented", QStringLiteral("\u00E9t\u00E9 \u20AC"),
                       QByteArray("\xE9t\xE9 \x80"), 0, 0},
        // A question mark of the text is kept.
        UnmappableCase{"KeptQuestionMark", QStringLiteral("o\u00F9 ?\u0416"), "o\xF9 ??", 1,
                       0x0416}),
    CaseName());

// Every kernel the processor has, one after the other, with the one in use
// put back afterwards.
class EachKernel {
public:
    // The kernel in use is process-wide state that outlives a test, so it is read before run or
    // the test itself changes it.
    EachKernel()
        : m_saved(activeKernel())
    {
    }
    // Restoring in the destructor also covers a test that leaves early on a fatal assertion.
    ~EachKernel() { useKernel(m_saved); }

    // A fatal assertion inside `check` returns from `check` alone, so the remaining kernels still
    // run. Afterwards the last kernel that could be selected stays active until the destructor,
    // and a caller that needs the portable one must select it again.
    template <typename Check> void run(Check check)
    {
        for (Kernel kernel : {Kernel::Portable, Kernel::Sse2, Kernel::Avx2}) {
            // A kernel that cannot be selected is passed over, so the same tests run on processors
            // without the wide instructions.
            if (!useKernel(kernel))
                continue;
            SCOPED_TRACE(::testing::Message() << "kernel " << int(kernel));
            check();
        }
    }

private:
    Kernel m_saved;
};

TEST(DocumentCodePage, KernelsOnOfferFollowTheProcessor)
{
    EXPECT_TRUE(kernelAvailable(Kernel::Portable));
#if defined(__x86_64__)
    // SSE2 belongs to the x86-64 baseline, so it is expected without asking the processor. AVX2 is
    // not, and must match what the processor reports.
    EXPECT_TRUE(kernelAvailable(Kernel::Sse2));
    EXPECT_EQ(kernelAvailable(Kernel::Avx2), __builtin_cpu_supports("avx2") != 0);
#endif
}

// A document and its editor form, checked in both directions, so each row must be reversible.
// Editor text that cannot come from a document belongs in OutgoingCase.
struct IncomingCase {
    const char* name;
    QByteArray document;
    QString editor;
};

void PrintTo(const IncomingCase& c, std::ostream* os)
{
    *os << c.name;
}

class IncomingLineEnds : public ::testing::TestWithParam<IncomingCase> {};

// CR LF becomes "\n", a lone CR stays "\r" and a lone LF becomes U+2028. With three distinct forms
// nothing is lost on the way back: "a\r\r\nb" is a lone CR and then a CR LF, shown as "a\r\nb" and
// saved as "\r" followed by "\r\n".
TEST_P(IncomingLineEnds, EachKeepsAFormOfItsOwnAndComesBackAsItWas)
{
    EXPECT_EQ(toEditorText(GetParam().document), GetParam().editor);
    EXPECT_EQ(fromEditorText(GetParam().editor), GetParam().document);
}

// The editor's form of a lone LF, kept apart from "\n", which stands for CR LF.
const QChar Ls = QChar::LineSeparator;

INSTANTIATE_TEST_SUITE_P(
    Documents, IncomingLineEnds,
    ::testing::Values(IncomingCase{"CrLf", "a\r\nb", QStringLiteral("a\nb")},
                      IncomingCase{"LoneCr", "a\rb", QStringLiteral("a\rb")},
                      IncomingCase{"LoneLf", "a\nb", QString(u'a') + Ls + u'b'},
                      IncomingCase{"CrCrLf", "a\r\r\nb", QStringLiteral("a\r\nb")},
                      IncomingCase{"CrLfLf", "a\r\n\nb", QString(u'a') + u'\n' + Ls + u'b'},
                      IncomingCase{"LfCr", "a\n\rb", QString(u'a') + Ls + u'\r' + u'b'},
                      IncomingCase{"LeadingLf", "\nx", QString(Ls) + u'x'},
                      IncomingCase{"TrailingCr", "a\r", QStringLiteral("a\r")},
                      IncomingCase{"TrailingCrLf", "a\r\n", QStringLiteral("a\n")},
                      IncomingCase{"OnlyLineEnds", "\r\n\r\n\n\r",
                                   QStringLiteral("\n\n") + Ls + u'\r'},
                      IncomingCase{"Empty", "", QString()},
                      IncomingCase{"CodePageToo", "\x80\r\n\xE9\n\x85",
                                   QStringLiteral("\u20AC\n\u00E9\u2028\u2026")},
                      IncomingCase{"UnixText", "unix\nline\nmac\rcr",
                                   QStringLiteral("unix\u2028line\u2028mac\rcr")}),
    CaseName());

// Checked from editor to document alone, since two editor forms can share one line end: both "\n"
// and U+2029 are written as CR LF, and CR LF is read back as "\n".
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

TEST_P(OutgoingLineBreaks, BecomeTheirLineEnds)
{
    EXPECT_EQ(fromEditorText(GetParam().editor), GetParam().document);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, OutgoingLineBreaks,
    ::testing::Values(
        OutgoingCase{"Newline", QStringLiteral("a\nb"), "a\r\nb"},
        OutgoingCase{"ParagraphSeparator", QString(u'a') + QChar(0x2029) + u'b', "a\r\nb"},
        OutgoingCase{"LineSeparator", QString(u'a') + Ls + u'b', "a\nb"},
        OutgoingCase{"CarriageReturn", QStringLiteral("a\rb"), "a\rb"},
        // A CR is a line end of its own even before a "\n".
        OutgoingCase{"CarriageReturnThenNewline", QStringLiteral("\r\n"), "\r\r\n"},
        OutgoingCase{"LeadingAndTrailing", QStringLiteral("\nx\n"), "\r\nx\r\n"},
        OutgoingCase{"Consecutive", QStringLiteral("\n\n\n"), "\r\n\r\n\r\n"},
        OutgoingCase{"WithUnmappable", QStringLiteral("\U0001F600\n\u4E2D"), "?\r\n?"},
        OutgoingCase{"EditorRawText", QString(u'a') + QChar(0x2029) + u'b' + Ls + u'c' + u'\r',
                     "a\r\nb\nc\r"},
        OutgoingCase{"Empty", QString(), ""}),
    CaseName());

// Line ends are translated by toEditorText and fromEditorText, not by decode and encode.
TEST(DocumentCodePage, EncodeAloneKeepsLineBreaksAsTheyAre)
{
    EXPECT_EQ(encode(QStringLiteral("a\nb\r\nc\rd")), QByteArray("a\nb\r\nc\rd"));
    EXPECT_EQ(decode(QByteArray("a\nb\r\nc\rd")), QStringLiteral("a\nb\r\nc\rd"));
    // Without that translation the two Unicode separators are ordinary characters that the page
    // lacks, and each becomes a question mark.
    EXPECT_EQ(encode(QString(Ls) + QChar(0x2029)), QByteArray("??"));
}

// The wide paths take text in blocks and treat marked characters inside a
// block; a fault there shows only for a character at some lanes, or for two
// marked characters at some distance. Every kind of character that is not
// merely widened or narrowed goes at every position of a text long enough for
// blocks, alone and followed by another at every distance, in each kernel.
constexpr qsizetype Length = 110;
// The first special character starts at offsets 0 to 40, which passes every lane of a 32-byte
// register and goes on into the next.
constexpr qsizetype LastStart = 40;
// With the latest start and the longest gap, 110 - 40 - 36 = 34 plain characters still follow the
// second special one, so damage to what comes after it shows too.
constexpr qsizetype LongestGap = 36;

// Plain text that crosses as it is, different at each position.
QByteArray filler(qsizetype length, qsizetype from)
{
    QByteArray text;
    // `from` sets the place in the alphabet: filler(3, 25) gives "zab". Callers pass the count of
    // plain characters so far, so the letters run on across the pieces and a block that is shifted
    // or repeated by a few places does not match.
    for (qsizetype i = 0; i < length; ++i)
        text.append(char('a' + (from + i) % 26));
    return text;
}

// What one character becomes, alone, in each of the two conversions. The results can be joined to
// neighbours because none depends on what stands beside it, apart from two surrogate halves that
// meet.
struct SpecialCharacter {
    const char* name;
    QString text;
    QByteArray fromEditor; // what fromEditorText gives
    QByteArray encoded;    // what encode gives
};

// The two results differ for LF and the two separators and are equal in the other rows.
const SpecialCharacter specialCharacters[] = {
    {"LF", QStringLiteral("\n"), "\r\n", "\n"},
    {"ParagraphSeparator", QString(QChar(0x2029)), "\r\n", "?"},
    {"LineSeparator", QString(Ls), "\n", "?"},
    {"CR", QStringLiteral("\r"), "\r", "\r"},
    {"Euro", QStringLiteral("\u20AC"), "\x80", "\x80"},
    {"Apostrophe", QStringLiteral("\u2019"), "\x92", "\x92"},
    {"UnassignedC1", QString(QChar(0x008D)), "\x8D", "\x8D"},
    {"C1WithoutCode", QString(QChar(0x0080)), "?", "?"},
    {"Cjk", QStringLiteral("\u4E2D"), "?", "?"},
    {"HighBmp", QString(QChar(0xFFFD)), "?", "?"},
    {"SurrogatePair", QStringLiteral("\U0001F600"), "?", "?"},
    {"LoneHigh", QString(QChar(0xD83D)), "?", "?"},
    {"LoneLow", QString(QChar(0xDE00)), "?", "?"},
    {"YDiaeresis", QStringLiteral("\u00FF"), "\xFF", "\xFF"},
    {"Nul", QString(QChar(0)), QByteArray(1, '\0'), QByteArray(1, '\0')},
};

TEST(DocumentCodePage, SpecialCharactersAtEveryLaneAndDistance)
{
    // The temporary lives until the end of this statement, so the earlier kernel is back in use
    // once run returns.
    EachKernel().run([] {
        for (const SpecialCharacter& first : specialCharacters) {
            for (const SpecialCharacter& second : specialCharacters) {
                // Two lone halves side by side are a pair.
                const bool makePair =
                    first.text.at(0).isHighSurrogate() && second.text.at(0).isLowSurrogate();
                for (qsizetype at = 0; at <= LastStart; ++at) {
                    // At gap 0 a high half and a low half would merge into one character and give
                    // one question mark where the joined results expect two. CR before LF needs no
                    // such exception here: editor text "\r\n" gives "\r" and then "\r\n", just the
                    // two results joined.
                    for (qsizetype gap = makePair ? 1 : 0; gap <= LongestGap; ++gap) {
                        const QByteArray before = filler(at, 0);
                        const QByteArray between = filler(gap, at);
                        const QByteArray after = filler(Length - at - gap, at + gap);
                        // The filler is plain ASCII, so each of its bytes becomes the one unit of
                        // the same value.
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
    });
}

// Each line break that takes two bytes moves the rest of its block one byte
// on, so a block of the wide paths holds only as many as leave its bytes
// within it; a dense run of them ends blocks early. Runs of every length, one
// break in every one, two or three characters, from every lane of a block.
TEST(DocumentCodePage, DenseRunsOfLineBreaksInEveryKernel)
{
    // With one break in every one, 40 breaks at offset 0 and the 40 plain characters after them
    // make 80 characters, which must become 120 bytes.
    EachKernel().run([] {
        for (const QChar lineBreak : {QChar(u'\n'), QChar(QChar::ParagraphSeparator)}) {
            for (qsizetype period = 1; period <= 3; ++period) {
                // Starts 0 to 32 cover each lane of a 32-byte register and the first lane of the
                // next one.
                for (qsizetype at = 0; at < 33; ++at) {
                    for (qsizetype breaks = 1; breaks <= 40; ++breaks) {
                        QString editor = QString::fromLatin1(filler(at, 0));
                        QByteArray document = filler(at, 0);
                        for (qsizetype k = 0; k < breaks; ++k) {
                            // The text between breaks is period - 1 characters long, so it is
                            // empty for period 1 and the breaks touch.
                            const QByteArray between = filler(period - 1, k);
                            editor += lineBreak + QString::fromLatin1(between);
                            document += "\r\n" + between;
                        }
                        // Plain text after the run shows whether reading and writing resumed at
                        // the right places once the breaks had pushed them apart.
                        editor += QString::fromLatin1(filler(40, at));
                        document += filler(40, at);
                        ASSERT_EQ(fromEditorText(editor), document)
                            << breaks << " breaks " << period << " apart from " << at;
                    }
                }
            }
        }
    });
}

// One byte sequence and its two readings: `editor` has the line ends translated, `decoded` keeps
// them as they are.
struct SpecialBytes {
    const char* name;
    QByteArray bytes;
    QString editor;  // what toEditorText gives
    QString decoded; // what decode gives
};

const SpecialBytes specialBytes[] = {
    {"CrLf", "\r\n", QStringLiteral("\n"), QStringLiteral("\r\n")},
    {"LoneCr", "\r", QStringLiteral("\r"), QStringLiteral("\r")},
    {"LoneLf", "\n", QString(Ls), QStringLiteral("\n")},
    {"CrCrLf", "\r\r\n", QStringLiteral("\r\n"), QStringLiteral("\r\r\n")},
    {"LfCrLf", "\n\r\n", QString(Ls) + u'\n', QStringLiteral("\n\r\n")},
    {"Euro", "\x80", QStringLiteral("\u20AC"), QStringLiteral("\u20AC")},
    {"Unassigned", "\x8F", QString(QChar(0x8F)), QString(QChar(0x8F))},
    {"RowTwo", "\x9C", QStringLiteral("\u0153"), QStringLiteral("\u0153")},
    {"YDiaeresis", "\x9F", QStringLiteral("\u0178"), QStringLiteral("\u0178")},
    {"NoBreakSpace", "\xA0", QStringLiteral("\u00A0"), QStringLiteral("\u00A0")},
    {"Nul", QByteArray(1, '\0'), QString(QChar(0)), QString(QChar(0))},
};

TEST(DocumentCodePage, SpecialBytesAtEveryLaneAndDistance)
{
    EachKernel().run([] {
        for (const SpecialBytes& first : specialBytes) {
            for (const SpecialBytes& second : specialBytes) {
                // A CR followed at once by an LF is a CR LF, not two line ends.
                const bool makePair = first.bytes.endsWith('\r') && second.bytes.startsWith('\n');
                for (qsizetype at = 0; at <= LastStart; ++at) {
                    // At gap 0 a lone CR and a following LF would be read as one CR LF and give
                    // "\n", where the joined results expect "\r" and U+2028. The pair is therefore
                    // tried from a distance of 1.
                    for (qsizetype gap = makePair ? 1 : 0; gap <= LongestGap; ++gap) {
                        const QByteArray before = filler(at, 0);
                        const QByteArray between = filler(gap, at);
                        const QByteArray after = filler(Length - at - gap, at + gap);
                        const QByteArray document =
                            before + first.bytes + between + second.bytes + after;
                        const QString editor = toEditorText(document);
                        ASSERT_EQ(editor, QString::fromLatin1(before) + first.editor +
                                              QString::fromLatin1(between) + second.editor +
                                              QString::fromLatin1(after))
                            << first.name << " at " << at << ", " << second.name << " " << gap
                            << " later";
                        // The way back is checked on the same text, so a row with a wrong line end
                        // or character fails even if both directions were wrong in a matching way
                        // in the table.
                        ASSERT_EQ(fromEditorText(editor), document)
                            << first.name << " at " << at << ", " << second.name << " " << gap
                            << " later";
                        ASSERT_EQ(decode(document), QString::fromLatin1(before) + first.decoded +
                                                        QString::fromLatin1(between) +
                                                        second.decoded + QString::fromLatin1(after))
                            << first.name << " at " << at << ", " << second.name << " " << gap
                            << " later";
                    }
                }
            }
        }
    });
}

// Texts dense in what the kernels treat apart, of every length up to a few
// blocks, and in every kernel the same result as in the portable one.
class Generator {
public:
    // A linear congruential step; the unsigned product wraps modulo 2^32, which is well defined.
    // The low bits of such a sequence repeat quickly, the lowest merely alternating, so they are
    // shifted out before callers take a remainder.
    std::uint32_t next()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return m_seed >> 8;
    }

    QByteArray bytes(qsizetype length)
    {
        // CR and LF are listed twice to make them, and their meetings as CR LF, frequent.
        static const char alphabet[] = {'\r', '\n', '\r', '\n', '\0', 'x', ' '};
        QByteArray out;
        for (qsizetype i = 0; i < length; ++i) {
            // Of 16 picks, 0 to 6 take the alphabet, 7 to 11 a byte from 0x80 to 0x9F, and 12 to
            // 15 any byte at all. The last two draw a second number.
            const std::uint32_t pick = next() % 16;
            out.append(pick < sizeof alphabet ? alphabet[pick]
                       : pick < 12            ? char(0x80 + next() % 0x20)
                                              : char(next() % 256));
        }
        return out;
    }

    // The result is a run of UTF-16 units, not necessarily valid text: halves of pairs occur alone
    // as well as joined. Picks 0 to 11 take the alphabet and 12 to 15 any unit.
    QString editorText(qsizetype length)
    {
        static const char16_t alphabet[] = {u'\n',  u'\r',  0x2028, 0x2029, 0xD83D, 0xDE00,
                                            0x20AC, 0x0081, 0x0080, 0x4E2D, u'x',   0};
        QString out;
        for (qsizetype i = 0; i < length; ++i) {
            const std::uint32_t pick = next() % 16;
            out.append(
                QChar(pick < std::size(alphabet) ? alphabet[pick] : char16_t(next() % 0x10000)));
        }
        return out;
    }

private:
    // The fixed start gives each new Generator the same sequence, so a failure repeats on the next
    // run and the round number is enough to find its text.
    std::uint32_t m_seed = 2026;
};

TEST(DocumentCodePage, EveryByteSequenceComesBackFromTheEditorInEveryKernel)
{
    Generator generate;
    // This object lives for the whole test, so its destructor also undoes the direct useKernel
    // calls in the loop.
    EachKernel kernels;
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 159 and start over, so 3000 rounds try each length at least 18
        // times with different content.
        const QByteArray document = generate.bytes(round % 160);
        // The reference must come from the portable kernel. The previous round's run left the last
        // selectable kernel active, so it is selected anew each time.
        useKernel(Kernel::Portable);
        const QString editor = toEditorText(document);
        const QString decoded = decode(document);
        kernels.run([&] {
            // The document is printed in hex because it may hold NULs and control bytes.
            ASSERT_EQ(toEditorText(document), editor) << document.toHex().toStdString();
            ASSERT_EQ(decode(document), decoded) << document.toHex().toStdString();
            ASSERT_EQ(fromEditorText(editor), document) << document.toHex().toStdString();
            ASSERT_EQ(encode(decoded), document) << document.toHex().toStdString();
        });
    }
}

TEST(DocumentCodePage, EveryKernelEncodesAnyEditorTextAsThePortableOne)
{
    Generator generate;
    EachKernel kernels;
    for (int round = 0; round < 3000; ++round) {
        // Random editor text need not survive a round trip, as unmappable characters become
        // question marks. The check is therefore agreement with the portable kernel, not a return
        // to the start.
        const QString editor = generate.editorText(round % 160);
        useKernel(Kernel::Portable);
        const QByteArray document = fromEditorText(editor);
        const QByteArray encoded = encode(editor);
        kernels.run([&] {
            ASSERT_EQ(fromEditorText(editor), document) << round;
            ASSERT_EQ(encode(editor), encoded) << round;
        });
    }
}

TEST(DocumentCodePage, UnkeptCharactersAreTheQuestionMarksAnEncodingAdds)
{
    EXPECT_EQ(unkeptCharacters(u"\n\u2028\u2029\r").count, 0) << "every line break is kept";
    Generator generate;
    for (int round = 0; round < 3000; ++round) {
        const QString editor = generate.editorText(round % 160);
        const Unkept unkept = unkeptCharacters(editor);
        const qsizetype added = fromEditorText(editor).count('?') - editor.count(u'?');
        ASSERT_EQ(unkept.count, added) << round;
        // The first, found one character (or pair) at a time.
        char32_t first = 0;
        // Zero can mean "not found yet" because U+0000 is kept by the encoding and so is never an
        // unkept character.
        for (qsizetype i = 0; i < editor.size() && !first; ++i) {
            const qsizetype length = editor[i].isHighSurrogate() && i + 1 < editor.size() &&
                                             editor[i + 1].isLowSurrogate()
                                         ? 2
                                         : 1;
            const QStringView one = QStringView(editor).mid(i, length);
            // A real question mark also encodes to '?' without being lost, so it is ruled out
            // before the result is searched.
            if (one != u"?" && fromEditorText(one).contains('?'))
                first = length == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode();
            // Together with the loop's own step this moves past both halves of a pair, so its low
            // half is not tested again as a lone one.
            i += length - 1;
        }
        ASSERT_EQ(unkept.first, first) << round;
    }
}

// A letter written as the letter and a combining mark is kept as the page's
// character for the two, where the page has one; every mark that makes none
// is a character the page cannot keep. A case has the fields of the
// characters the page has no code for.
using CompositionCase = UnmappableCase;

class Composition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(Composition, WritesALetterAndItsMarkAsThePagesCharacter)
{
    const CompositionCase& c = GetParam();
    EachKernel kernels;
    kernels.run([&] {
        EXPECT_EQ(fromEditorText(c.text), c.expected);
        const Unkept unkept = unkeptCharacters(c.text);
        EXPECT_EQ(unkept.count, c.unkept);
        EXPECT_EQ(unkept.first, c.first);
    });
}

QString marks(char16_t mark, int count)
{
    return QString(count, QChar(mark));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Composition,
    ::testing::Values(
        CompositionCase{"AcuteE", QStringLiteral("e\u0301t\u00E9"), "\xE9t\xE9", 0, 0},
        CompositionCase{"EveryMarkThePageHas",
                        QStringLiteral("A\u0300E\u0302I\u0308N\u0303a\u030Ac\u0327S\u030Cz\u030CY"
                                       "\u0308y\u0301"),
                        "\xC0\xCA\xCF\xD1\xE5\xE7\x8A\x9E\x9F\xFD", 0, 0},
        CompositionCase{"InTheMiddleOfLinesAndBlocks",
                        QStringLiteral("caf") + QStringLiteral("e\u0301\nd") +
                            QStringLiteral("e\u0301ja\u0300 vu, 0123456789 l'e\u0301te\u0301"),
                        "caf\xE9\r\nd\xE9j\xE0 vu, 0123456789 l'\xE9t\xE9", 0, 0},
        CompositionCase{"NoCharacterForTheTwo", QStringLiteral("x\u0301"), "x?", 1, 0x0301},
        CompositionCase{"SecondMarkOfTheSameClass", QStringLiteral("e\u0301\u0301"), "\xE9?", 1,
                        0x0301},
        CompositionCase{"BlockedByAnEarlierMarkOfItsClass", QStringLiteral("e\u0300\u0301"),
                        "\xE8?", 1, 0x0301},
        // U+0323 comes first in canonical order but makes no character of the page.
        CompositionCase{"AfterAMarkOfAnotherClass", QStringLiteral("e\u0323\u0301"), "\xE9?", 1,
                        0x0323},
        // The cedilla (class 202) comes before the acute (230) in canonical order.
        CompositionCase{"FirstInCanonicalOrder", QStringLiteral("c\u0301\u0327"), "\xE7?", 1,
                        0x0301},
        CompositionCase{"AlreadyComposed", QStringLiteral("\u00E9\u0301"), "\xE9?", 1, 0x0301},
        CompositionCase{"MarkAtTheStart", QStringLiteral("\u0301e"), "?e", 1, 0x0301},
        CompositionCase{"MarkAfterALineBreak", QStringLiteral("e\n\u0301"), "e\r\n?", 1, 0x0301},
        CompositionCase{"MarkAfterAnEmoji", QStringLiteral("\U0001F600\u0301"), "??", 2, 0x1F600},
        CompositionCase{"MarkOutsideTheBmp", QStringLiteral("e\U0001D165\u0301"), "\xE9?", 1,
                        0x1D165},
        CompositionCase{"LoneSurrogateBeforeAMark", QString(QChar(0xD83D)) + QChar(0x0301), "??", 2,
                        0xD83D},
        // A sequence holds MaxMarks marks: the one after them is a sequence of
        // its own, with no letter.
        CompositionCase{"MarkWithinTheLimit",
                        QStringLiteral("e") + marks(0x0316, MaxMarks - 1) + QChar(0x0301),
                        "\xE9" + QByteArray(MaxMarks - 1, '?'), MaxMarks - 1, 0x0316},
        CompositionCase{"MarkPastTheLimit",
                        QStringLiteral("e") + marks(0x0316, MaxMarks) + QChar(0x0301),
                        "e" + QByteArray(MaxMarks + 1, '?'), MaxMarks + 1, 0x0316}),
    CaseName());

// A caller that has its text in pieces, as a streamed save has: it writes each
// piece up to where its last sequence starts and carries the rest over to the
// next piece. Checks at every piece that what it holds back stays small.
struct Pieces {
    QByteArray bytes;
    Unkept unkept;
};

Pieces inPieces(QStringView text, const QList<qsizetype>& cuts)
{
    Pieces result;
    QString carried;
    qsizetype from = 0;
    const auto write = [&](QStringView piece) {
        result.bytes += fromEditorText(piece);
        const Unkept unkept = unkeptCharacters(piece);
        if (result.unkept.count == 0)
            result.unkept.first = unkept.first;
        result.unkept.count += unkept.count;
    };
    for (const qsizetype cut : cuts) {
        const QString piece = carried + text.sliced(from, cut - from).toString();
        const qsizetype open = openSequenceStart(piece);
        EXPECT_LE(piece.size() - open, 2 * (MaxMarks + 1) + 1);
        write(QStringView(piece).first(open));
        carried = piece.sliced(open);
        from = cut;
    }
    write(carried + text.sliced(from).toString());
    return result;
}

void expectSameAsWhole(const QString& text, const QList<qsizetype>& cuts)
{
    const Pieces pieces = inPieces(text, cuts);
    const Unkept whole = unkeptCharacters(text);
    ASSERT_EQ(pieces.bytes, fromEditorText(text));
    ASSERT_EQ(pieces.unkept.count, whole.count);
    ASSERT_EQ(pieces.unkept.first, whole.first);
}

TEST(CompositionInPieces, AMarkAtTheStartOfAPieceComposesWithTheLetterBefore)
{
    // The named case: the piece before ends with the letter.
    const QString text = QStringLiteral("caf") + QStringLiteral("e\u0301 cr\u0300e");
    const Pieces cut = inPieces(text, {4});
    EXPECT_EQ(cut.bytes, QByteArray("caf\xE9 cr?e"));
    EXPECT_EQ(cut.unkept.count, 1);
    EXPECT_EQ(encode(text), QByteArray("cafe? cr?e")) << "the code page alone composes nothing";

    // Every text of the table, cut in two at every place, and in three.
    const QList<QString> texts = {
        text,
        QStringLiteral("e\u0301\u0301\U0001D165\u0301e"),
        QStringLiteral("\U0001F600\u0301x\u0323\u0301c\u0301\u0327\n\u0301"),
        QStringLiteral("e") + marks(0x0316, MaxMarks - 1) + QChar(0x0301),
        QStringLiteral("e") + marks(0x0316, MaxMarks) + QChar(0x0301) + QStringLiteral("e\u0301"),
        marks(0x0301, 3 * MaxMarks + 2) + QStringLiteral("a\u030A"),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        for (qsizetype a = 0; a <= t.size(); ++a) {
            SCOPED_TRACE(a);
            expectSameAsWhole(t, {a});
            for (qsizetype b = a; b <= t.size(); b += 7)
                expectSameAsWhole(t, {a, b});
        }
    }
}

// Texts of letters, marks, runs of marks past the limit, surrogates and line
// breaks, cut into pieces of every size from one character.
class MarkedText {
public:
    QString next(qsizetype length)
    {
        static const char16_t alphabet[] = {u'e',   u'c',   u'A',   u'Y',   u'x',   0x0301,
                                            0x0300, 0x0327, 0x0308, 0x0323, 0x030A, 0x0316,
                                            0xD834, 0xDD65, u'\n',  0x2029, 0x00E9, 0xD83D};
        QString out;
        while (out.size() < length) {
            const std::uint32_t pick = draw() % (std::size(alphabet) + 1);
            if (pick == std::size(alphabet))
                out += marks(draw() % 2 ? 0x0316 : 0x0301, MaxMarks - 2 + int(draw() % 5));
            else
                out.append(QChar(alphabet[pick]));
        }
        return out;
    }
    std::uint32_t draw()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return m_seed >> 8;
    }

private:
    std::uint32_t m_seed = 2027;
};

TEST(CompositionInPieces, AnyCutsGiveTheBytesAndTheUnkeptCountOfTheWholeText)
{
    MarkedText generate;
    for (int round = 0; round < 400; ++round) {
        const QString text = generate.next(round % 150);
        const qsizetype step = 1 + generate.draw() % 40;
        QList<qsizetype> cuts;
        for (qsizetype at = step; at < text.size(); at += step)
            cuts.append(at);
        SCOPED_TRACE(round);
        expectSameAsWhole(text, cuts);
        // Every "?" written is a character counted as unkept.
        ASSERT_EQ(unkeptCharacters(text).count, fromEditorText(text).count('?') - text.count(u'?'));
    }
}

// A letter with one mark is written as Qt's canonical composition of the two
// wherever that is one character of the page, and as the two otherwise.
TEST(CompositionInPieces, ALetterWithOneMarkIsWrittenAsItsCanonicalComposition)
{
    for (char16_t letter = 0x20; letter < 0x7F; ++letter) {
        for (char16_t mark = 0x0300; mark < 0x0370; ++mark) {
            const QString two = QString(QChar(letter)) + QChar(mark);
            const QString composed = two.normalized(QString::NormalizationForm_C);
            const bool kept = composed.size() == 1 && encode(composed) != "?";
            ASSERT_EQ(fromEditorText(two),
                      kept ? encode(composed) : encode(QString(QChar(letter))) + "?")
                << int(letter) << " " << int(mark);
            ASSERT_EQ(unkeptCharacters(two).count, kept ? 0 : 1) << int(letter) << " " << int(mark);
        }
    }
}

} // namespace
