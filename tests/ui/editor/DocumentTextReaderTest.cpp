// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DocumentTextReader.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include <random>

// A document edited here and there keeps its characters in runs that are no
// longer in the document's order; a save reads them back in stretches of any
// length. After every edit, the whole text read in stretches of the length
// under test is the text a cursor selecting it gives.
namespace {

QString selectedText(QTextDocument& document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QString readInStretches(const QTextDocument& document, int stretch)
{
    DocumentTextReader reader(document);
    QString text;
    QString part;
    for (reader.take(stretch, part); !part.isEmpty(); reader.take(stretch, part)) {
        EXPECT_LE(part.size(), stretch);
        text += part;
    }
    return text;
}

class DocumentTextReaderStretch : public ::testing::TestWithParam<int> {};

TEST_P(DocumentTextReaderStretch, GivesTheTextInTheDocumentsOrderAfterEveryEdit)
{
    const int stretch = GetParam();
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int line = 0; line < 20; ++line) {
        cursor.insertText(QStringLiteral("ligne %1").arg(line));
        cursor.insertBlock();
    }
    std::mt19937 random(static_cast<unsigned>(stretch));
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int length = document.characterCount() - 1;
        const int at = std::uniform_int_distribution<int>(0, length)(random);
        cursor.setPosition(at);
        switch (random() % 5) {
        case 0:
            cursor.insertBlock();
            break;
        case 1:
            cursor.setPosition(
                std::uniform_int_distribution<int>(at, std::min(length, at + 12))(random),
                QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2:
            document.undo(&cursor);
            break;
        default:
            cursor.insertText(
                QString(int(1 + random() % 6), QChar(char16_t(u'a' + random() % 26))));
        }
        const int end = document.characterCount() - 1;
        // The document's last paragraph break is read too, and nothing after it.
        ASSERT_EQ(readInStretches(document, stretch),
                  selectedText(document, 0, end) + QChar(QChar::ParagraphSeparator));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, DocumentTextReaderStretch,
                         ::testing::Values(1, 2, 7, 64, 1 << 20));

} // namespace
