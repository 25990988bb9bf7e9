// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

// A document of one very long line stays usable: the editor keeps that line's
// shaped glyphs after laying it out, instead of shaping the whole line again at
// every cursor move, scroll step and paint (the time it takes is measured in
// bench/LongLineLoad.cpp). Short lines are left as Qt has them, so that a
// document of many lines costs no more memory than before.
namespace {

class LongLine : public WindowFixture {
protected:
    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }
    QTextBlock block(int number) const { return editor()->document()->findBlockByNumber(number); }
};

QString blob(int length)
{
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        text[i] = QLatin1Char(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7) % 64]);
    return text;
}

TEST_F(LongLine, ALongLineKeepsItsLayoutAndItsText)
{
    const QString line = blob(1 << 20);
    window->setEditorText(QStringLiteral("une ligne courte\n") + line);
    QTest::qWait(0);

    EXPECT_EQ(editorTextWithNewlines(), QStringLiteral("une ligne courte\n") + line);
    EXPECT_FALSE(block(0).layout()->cacheEnabled());
    EXPECT_TRUE(block(1).layout()->cacheEnabled());
    EXPECT_GT(block(1).layout()->lineCount(), 1) << "the line is wrapped, not cut";

    // Split in two by the user: both halves are still long lines.
    QTextCursor cursor(block(1));
    cursor.setPosition(block(1).position() + line.size() / 2);
    cursor.insertBlock();
    EXPECT_TRUE(block(1).layout()->cacheEnabled());
    EXPECT_TRUE(block(2).layout()->cacheEnabled());
    EXPECT_EQ(block(1).text() + block(2).text(), line);
}

} // namespace
