// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "FileBytes.h"
#include "Module1.h"
#include "TempDir.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <unistd.h>
#include <vector>

// A document saved a piece at a time: the pieces the editor gives, the slices
// they are encoded in and the chunks that are scrambled and written are cut
// anywhere, and the file must be the one the whole text gives.
namespace {

using namespace DocumentFiles;

// Random cut points, the same on every run.
class Cuts {
public:
    explicit Cuts(std::uint32_t seed)
        : m_seed(seed)
    {
    }
    qsizetype next(qsizetype most)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return 1 + static_cast<qsizetype>((m_seed >> 8) % static_cast<std::uint32_t>(most));
    }

private:
    std::uint32_t m_seed;
};

TEST(StreamedScramble, PiecesAtTheirOffsetsGiveTheWholeTextScrambled)
{
    // Past the pad the scrambler works from (64 periods), so that pieces start
    // at every phase, at its end and across it.
    QByteArray text(Module1::P * 64 * 3 + 77, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7 + 3);
    const QByteArray whole = Module1::CryptText(text);
    for (const qsizetype most : {1, 2, 250, 251, 252, 251 * 64, 251 * 64 + 1, 100000}) {
        QByteArray pieces = text;
        Cuts cuts(static_cast<std::uint32_t>(most));
        for (qsizetype at = 0; at < pieces.size();) {
            const qsizetype size = std::min(cuts.next(most), pieces.size() - at);
            Module1::CryptText(pieces.data() + at, static_cast<std::size_t>(size),
                               static_cast<std::size_t>(at));
            at += size;
            ASSERT_EQ(pieces.left(at), whole.left(at)) << "pieces of up to " << most;
        }
    }
}

// Every kind of character the encoder treats apart: each line break, a pair
// and lone halves of surrogates, characters the page has and lacks, letters
// followed by combining marks.
QString awkwardText()
{
    QString text;
    const QString parts[] = {
        QStringLiteral("abc\n"),
        QString(QChar(QChar::LineSeparator)),
        QStringLiteral("\r"),
        QString(QChar(QChar::ParagraphSeparator)),
        QStringLiteral("\u00e9\u20ac\u0153"),
        QStringLiteral("\U0001F600"),
        QString(QChar(0xD800)),
        QStringLiteral("x"),
        QString(QChar(0xDC00)),
        QStringLiteral("\u4e2d?"),
        // Letters and the marks that make one character of the page with them.
        QStringLiteral("e\u0301"),
        QStringLiteral("a\u0323\u0301\u0301"),
        QStringLiteral("\r\n"),
        // More marks than one sequence takes.
        QStringLiteral("o") + QString(DocumentCodePage::MaxMarks + 5, QChar(0x0316)),
    };
    for (int round = 0; round < 40; ++round)
        text += parts[round % std::size(parts)] + parts[(round * 5 + 3) % std::size(parts)] +
                QString(round % 33, QChar(u'a' + round % 26));
    // The text's very last character the high half of a pair.
    return text + QChar(0xD83D);
}

TEST(StreamedEncoding, AnyCutGivesTheBytesAndTheUnkeptCountOfTheWholeText)
{
    const QString text = awkwardText();
    const QByteArray whole = DocumentCodePage::fromEditorText(text);
    const DocumentCodePage::Unkept unkept = DocumentCodePage::unkeptCharacters(text);
    ASSERT_GT(unkept.count, 0);
    // Around 62, the longest a sequence can be, a piece is long enough that
    // only its start is joined to the sequence still open.
    for (const qsizetype most : {1, 2, 3, 31, 32, 33, 61, 62, 63, 64, 90, 200}) {
        DocumentCodePage::EditorTextEncoder encoder;
        QByteArray out;
        Cuts cuts(static_cast<std::uint32_t>(most) + 1);
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype size = std::min(cuts.next(most), text.size() - at);
            encoder.encode(QStringView(text).sliced(at, size), out);
            at += size;
            // Everything but the last sequence, which the next piece may
            // still extend, is out already.
            const QStringView given = QStringView(text).first(at);
            ASSERT_EQ(out, DocumentCodePage::fromEditorText(
                               given.first(DocumentCodePage::openSequenceStart(given))))
                << "pieces of up to " << most << ", at " << at;
        }
        encoder.finish(out);
        EXPECT_EQ(out, whole) << "pieces of up to " << most;
        EXPECT_EQ(encoder.unkept().count, unkept.count) << "pieces of up to " << most;
        EXPECT_EQ(encoder.unkept().first, unkept.first) << "pieces of up to " << most;
    }
}

// Gives a text in pieces of random sizes; optionally stops after `stopAfter`
// characters, as a cancelled save does.
struct PieceSource {
    QString text;
    qsizetype most = 7;
    qsizetype stopAfter = -1;
    int passes = 0;

    EditorTextSource source()
    {
        return [this](const TextPiece& piece) {
            ++passes;
            Cuts cuts(static_cast<std::uint32_t>(most) * 3);
            for (qsizetype at = 0; at < text.size();) {
                if (stopAfter >= 0 && at >= stopAfter)
                    return false;
                const qsizetype size = std::min(cuts.next(most), text.size() - at);
                if (!piece(QStringView(text).sliced(at, size)))
                    return false;
                at += size;
            }
            return true;
        };
    }
};

// The documents in a folder of their own, the safety copies in another.
class StreamedSave : public ::testing::Test {
protected:
    void SetUp() override { qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path())); }
    void TearDown() override { qunsetenv("XDG_STATE_HOME"); }
    QString file(const QString& name) const { return m_dir.file(name); }
    QStringList files() const { return filesIn(m_dir.path()); }
    QStringList copiesLeft() const { return filesIn(m_state.file(QStringLiteral("Clorvane"))); }
    TempDir m_dir;
    TempDir m_state;
};

const AcceptUnkept yes = [](const DocumentCodePage::Unkept&) { return true; };

TEST_F(StreamedSave, AnyChunkSizeWritesTheFileTheWholeTextGives)
{
    PieceSource text{awkwardText().repeated(9)};
    const QByteArray expected =
        Module1::CryptText(DocumentCodePage::fromEditorText(text.text)) + "\n\r";
    const QString path = file(QStringLiteral("doc.sec"));
    for (const qsizetype chunk : {1, 2, 3, 250, 251, 252, 4096, 1 << 20}) {
        text.most = chunk % 13 + 1;
        const WriteResult written = writeSecuredText(path, text.source(), "\n\r", yes, {}, chunk);
        ASSERT_TRUE(written.ok) << "chunks of " << chunk;
        EXPECT_EQ(readBytes(path), expected) << "chunks of " << chunk;
    }
    EXPECT_EQ(files(), QStringList{QStringLiteral("doc.sec")});
}

struct Question {
    int asked = 0;
    DocumentCodePage::Unkept unkept;
    QByteArray fileWhenAsked;
};

TEST_F(StreamedSave, UnkeptCharactersAreAskedAboutOnceBeforeTheFileIsReplaced)
{
    const QString path = file(QStringLiteral("doc.sec"));
    const QByteArray earlier = securedBytes("texte d'avant");
    PieceSource text{QStringLiteral("caf\u00e9 \u4e2d \U0001F600 fin")};
    for (const bool answer : {false, true}) {
        writeBytes(path, earlier);
        Question question;
        const WriteResult written = writeSecuredText(
            path, text.source(), CrLf,
            [&](const DocumentCodePage::Unkept& unkept) {
                ++question.asked;
                question.unkept = unkept;
                question.fileWhenAsked = readBytes(path);
                return answer;
            },
            {}, 3);
        EXPECT_EQ(question.asked, 1);
        EXPECT_EQ(question.unkept.count, 2);
        EXPECT_EQ(question.unkept.first, char32_t(0x4e2d));
        EXPECT_EQ(question.fileWhenAsked, earlier) << "asked once the file was replaced";
        EXPECT_EQ(written.ok, answer);
        EXPECT_EQ(readBytes(path), answer ? securedBytes("caf\xe9 ? ? fin") : earlier);
        if (!answer) {
            EXPECT_EQ(written.error.kind, FileError::Kind::GivenUp);
            EXPECT_TRUE(written.error.earlierFileKept);
        }
        EXPECT_EQ(files(), QStringList{QStringLiteral("doc.sec")}) << "answered " << answer;
    }
    EXPECT_EQ(text.passes, 2) << "one pass over the text for each save";
}

// A file with a second hard link is written in place, after a copy of it.
TEST_F(StreamedSave, InPlaceTheQuestionComesBeforeAByteIsWritten)
{
    const QString path = file(QStringLiteral("doc.sec"));
    const QString link = file(QStringLiteral("link.sec"));
    const QByteArray earlier = securedBytes("texte d'avant");
    writeBytes(path, earlier);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    PieceSource text{QStringLiteral("\u4e2d") + QString(5000, u'a')};
    int passesWhenAsked = -1;
    const WriteResult written = writeSecuredText(
        path, text.source(), CrLf,
        [&](const DocumentCodePage::Unkept&) {
            passesWhenAsked = text.passes;
            return false;
        },
        {}, 64);
    EXPECT_EQ(written.error.kind, FileError::Kind::GivenUp);
    EXPECT_EQ(passesWhenAsked, 1) << "the count needs a pass of its own";
    EXPECT_EQ(text.passes, 1) << "nothing written after a no";
    EXPECT_EQ(readBytes(link), earlier);
    EXPECT_TRUE(copiesLeft().isEmpty());
}

struct GiveUpCase {
    const char* name;
    bool inPlace;
};

void PrintTo(const GiveUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamedSaveGivenUp : public StreamedSave,
                            public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(StreamedSaveGivenUp, MidwayLeavesTheEarlierFileWholeAndNothingBeside)
{
    const QString path = file(QStringLiteral("doc.sec"));
    const QString link = file(QStringLiteral("link.sec"));
    const QByteArray earlier = securedBytes(QByteArray(300000, 'e'));
    writeBytes(path, earlier);
    if (GetParam().inPlace) {
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()),
                  0);
    }
    // Chunks of 1000 bytes: a good part of the text is written before it stops.
    PieceSource text{QString(100000, u'n'), 997, 60000};
    const WriteResult written = writeSecuredText(path, text.source(), CrLf, yes, {}, 1000);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, FileError::Kind::GivenUp);
    EXPECT_EQ(readBytes(path), earlier);
    QStringList expected{QStringLiteral("doc.sec")};
    if (GetParam().inPlace)
        expected.append(QStringLiteral("link.sec"));
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(copiesLeft().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, StreamedSaveGivenUp,
                         ::testing::Values(GiveUpCase{"ByRename", false},
                                           GiveUpCase{"InPlace", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
