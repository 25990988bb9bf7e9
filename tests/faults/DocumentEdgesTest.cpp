// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "CommandsFixture.h"
#include "DocumentCodePage.h"
#include "FaultTexts.h"
#include "FileBytes.h"

// Documents at the edges of the format, saved and loaded through the commands:
// around the scrambler's period, every byte value in every position of it, and
// one far larger than any typed text.
namespace {

// `length` bytes of every value but CR and LF, the pattern shifted so that a
// value does not keep its place in the period.
QByteArray textOfLength(qsizetype length)
{
    QByteArray text;
    for (qsizetype i = 0; text.size() < length; ++i) {
        const char byte = static_cast<char>((i * 7 + i / 256) % 256);
        if (byte != '\r' && byte != '\n')
            text += byte;
    }
    return text;
}

struct EdgeCase {
    const char* name;
    QByteArray text;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray lineBreakAcrossThePeriod()
{
    QByteArray text = textOfLength(2 * Module1::P);
    text[Module1::P - 1] = '\r';
    text[Module1::P] = '\n';
    return text;
}

// Every byte value at every position of the period: 256 and P have no common
// factor, so a run of 256 * P bytes meets each pair once. CR and LF come as
// the pair the editor gives back.
QByteArray everyByteInEveryPosition()
{
    QByteArray text;
    for (qsizetype i = 0; i < 256 * Module1::P; ++i) {
        const char byte = static_cast<char>(i % 256);
        if (byte == '\r')
            text += "\r\n";
        else if (byte != '\n')
            text += byte;
    }
    return text;
}

class DocumentEdges : public CommandsFixture, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(DocumentEdges, SaveWritesTheExactBytesAndLoadGivesTheTextBack)
{
    const QByteArray& text = GetParam().text;
    const QString doc = path(QStringLiteral("edge.sec"));
    writeBytes(doc, "earlier");
    const QString editorText = DocumentCodePage::toEditorText(text);
    window.setTitle(doc);
    window.text = editorText;

    commands.save();

    const QByteArray onDisk = readBytes(doc);
    ASSERT_EQ(onDisk.size(), text.size() + 2);
    EXPECT_EQ(onDisk, securedBytes(text));

    window.text.clear();
    window.comm.choose(doc);
    commands.load();
    EXPECT_EQ(window.text, editorText);
    EXPECT_EQ(DocumentCodePage::fromEditorText(window.text), text);
    EXPECT_TRUE(window.saveEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DocumentEdges,
    ::testing::Values(EdgeCase{"Empty", {}}, EdgeCase{"OneByte", "x"}, EdgeCase{"TwoBytes", "xy"},
                      EdgeCase{"CrLfOnly", "\r\n"},
                      EdgeCase{"PeriodLessOne", textOfLength(Module1::P - 1)},
                      EdgeCase{"Period", textOfLength(Module1::P)},
                      EdgeCase{"PeriodPlusOne", textOfLength(Module1::P + 1)},
                      EdgeCase{"TwoPeriods", textOfLength(2 * Module1::P)},
                      EdgeCase{"TwoPeriodsPlusOne", textOfLength(2 * Module1::P + 1)},
                      EdgeCase{"LineBreakAcrossThePeriod", lineBreakAcrossThePeriod()},
                      EdgeCase{"EveryByteInEveryPosition", everyByteInEveryPosition()}),
    CaseName());

// 200 MiB: several times the document and its editor text are in memory at
// once, so the buffers the test itself holds are released as soon as it can.
class LargeDocument : public CommandsFixture {};

TEST_F(LargeDocument, TwoHundredMebibytesLoadAndSave)
{
    constexpr qsizetype Size = qsizetype(200) << 20;
    const QString doc = path(QStringLiteral("large.sec"));
    {
        QByteArray text = FaultTexts::documentText(Size, 'L');
        writeBytes(doc, Module1::CryptText(std::move(text)) + "\r\n");
    }
    window.comm.choose(doc);

    commands.load();

    ASSERT_TRUE(window.saveEnabled);
    ASSERT_EQ(window.text.size(), Size - Size / 80);
    window.text += QStringLiteral("\nfin");
    commands.save();

    QByteArray expected = FaultTexts::documentText(Size, 'L') + "\r\nfin";
    expected = securedBytes(expected);
    const QByteArray onDisk = readBytes(doc);
    ASSERT_EQ(onDisk.size(), expected.size());
    EXPECT_TRUE(onDisk == expected);
}

} // namespace
