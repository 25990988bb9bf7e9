// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "editor/DocumentEditor.h"
#include "editor/EditorTextCodec.h"
#include "WindowFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>

// A large document goes into the editor and comes out of it a piece at a time:
// pieces cut anywhere (within a line, a long line, next to a line end) must
// give the text the whole would give, and a Load given up midway must leave
// the earlier document as it was, edits and undo included.
namespace {

// The editor's own policy: the window's editor is made with it.
const qsizetype Longest = LongLines().longest();

// Every line end, short lines and lines longer than a paragraph may be, a
// line of exactly the longest length, code-page letters.
QString mixedText()
{
    QString text;
    std::uint32_t seed = 99;
    const auto next = [&seed](std::uint32_t most) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % most;
    };
    const QString ends[] = {QStringLiteral("\n"), QString(QChar(QChar::LineSeparator)),
                            QStringLiteral("\r")};
    for (int line = 0; line < 60; ++line) {
        const int length = line % 7 == 0    ? int(Longest) * 3 + int(next(500))
                           : line % 11 == 0 ? int(Longest)
                                            : int(next(90));
        for (int i = 0; i < length; ++i)
            text += QChar(i % 13 == 12 && line % 2 ? u' ' : char16_t(u'a' + next(26)));
        text += line % 5 == 0 ? QStringLiteral("\u00e9\u20ac") : QString();
        text += ends[next(3)];
    }
    return text + QStringLiteral("fin");
}

// Where two documents first differ, -1 when they do not (too long to print).
qsizetype firstDifference(const QByteArray& a, const QByteArray& b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ia == a.end() && ib == b.end() ? -1 : ia - a.begin();
}

class TextInPieces : public WindowFixture {
protected:
    DocumentEditor* editor() const { return control<DocumentEditor>("Text1"); }

    // Gives `text` in pieces of 1 to `most` characters; gives up once `stopAt`
    // characters or more are given, at the end too.
    static DocumentFiles::EditorTextSource piecesOf(const QString& text, qsizetype most,
                                                    qsizetype stopAt = -1)
    {
        return [text, most, stopAt](const DocumentFiles::TextPiece& piece) {
            std::uint32_t seed = std::uint32_t(most);
            for (qsizetype at = 0; at < text.size();) {
                if (stopAt >= 0 && at >= stopAt)
                    return false;
                seed = seed * 1103515245u + 12345u;
                const qsizetype size =
                    std::min<qsizetype>(1 + (seed >> 8) % most, text.size() - at);
                if (!piece(QStringView(text).sliced(at, size)))
                    return false;
                at += size;
            }
            return stopAt < 0 || stopAt > text.size();
        };
    }

    // No paragraph longer than a paragraph may be, and the text read back
    // whole and in pieces the same.
    void expectHolds(const QString& text, const char* what)
    {
        const QByteArray bytes = DocumentCodePage::fromEditorText(text);
        EXPECT_EQ(
            firstDifference(DocumentCodePage::fromEditorText(editor()->documentText()), bytes), -1)
            << what;
        QString pieces;
        ASSERT_TRUE(editor()->documentTextPieces([&](QStringView piece) {
            pieces += piece;
            return true;
        }));
        EXPECT_EQ(firstDifference(DocumentCodePage::fromEditorText(pieces), bytes), -1) << what;
        for (QTextBlock block = editor()->document()->begin(); block.isValid();
             block = block.next())
            ASSERT_LE(block.length() - 1, Longest) << what;
    }
};

TEST_F(TextInPieces, PiecesCutAnywhereGiveTheWholeText)
{
    const QString text = mixedText();
    for (const qsizetype most : {1, 2, 97, 4096, 5000, 100000}) {
        ASSERT_TRUE(editor()->setDocumentTextInPieces(piecesOf(text, most)));
        expectHolds(text, qPrintable(QStringLiteral("pieces of up to %1").arg(most)));
        EXPECT_FALSE(editor()->document()->isUndoAvailable());
    }
    // Lines of CR LF alone are read without a walk over the paragraphs.
    const QString crLf = QStringLiteral("ligne une\nligne deux\n").repeated(5000);
    ASSERT_TRUE(editor()->setDocumentTextInPieces(piecesOf(crLf, 333)));
    expectHolds(crLf, "CR LF alone");
}

TEST_F(TextInPieces, TheTextIsReadInPiecesOfTheirSizeAndEditedAsAnyOther)
{
    const QString text = mixedText().repeated(40);
    ASSERT_TRUE(editor()->setDocumentTextInPieces(piecesOf(text, 70000)));
    int pieces = 0;
    ASSERT_TRUE(editor()->documentTextPieces([&](QStringView piece) {
        EXPECT_LE(piece.size(), EditorTextCodec::PieceSize + Longest + 1);
        ++pieces;
        return true;
    }));
    EXPECT_GE(pieces, text.size() / (EditorTextCodec::PieceSize + Longest + 1));
    // A key after the Load is an edit of the new document, and undoes.
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_X);
    expectHolds(u'x' + text, "a key typed");
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    expectHolds(text, "the key undone");
    // A long line typed in is still split by the document that took the text.
    const QString typed(Longest * 2, u'k');
    editor()->typeOver(editor()->textCursor(), typed);
    QCoreApplication::processEvents();
    expectHolds(typed + text, "typed after the Load");
}

TEST_F(TextInPieces, ALoadGivenUpMidwayLeavesTheEarlierDocumentAsItWas)
{
    const QString earlier = QStringLiteral("avant\r") + QString(Longest * 2, u'a');
    window->setEditorText(earlier);
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_B);
    QTextDocument* before = editor()->document();
    const QString text = mixedText();
    for (const qsizetype stopAt : {qsizetype(0), qsizetype(1), text.size() / 2, text.size()}) {
        EXPECT_FALSE(editor()->setDocumentTextInPieces(piecesOf(text, 3000, stopAt)));
        EXPECT_EQ(editor()->document(), before);
        expectHolds(u'b' + earlier, "given up");
        EXPECT_TRUE(editor()->document()->isModified());
    }
    QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
    expectHolds(earlier, "its undo is kept too");
}

} // namespace
