// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsText.h"
#include "CaseName.h"
#include "FileBytes.h"
#include "QtSettingsValues.h"
#include "SettingsFile.h"

#include <gtest/gtest.h>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

// The store's own reading and changing of settings text, side by side with
// Qt's settings reader on texts that reader accepts (shallow typed values
// only: a deep one overflows its stack). What Qt reads as text, the scan reads
// alike; a change leaves every other value as Qt reads it.
namespace {

const QString Group = QStringLiteral("Clorvane");

class QtReader {
public:
    // Qt's reading of `text`, from a file name never read before: Qt's
    // settings cache files by name.
    QSettings& read(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("s%1.ini").arg(++m_count));
        writeBytes(path, text);
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        m_settings->allKeys();
        return *m_settings;
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
    std::unique_ptr<QSettings> m_settings;
};

// The store's writes, as Qt's settings wrote them: a verifier, the empty
// value, and texts that need quotes and escapes, beside another section of
// typed values.
QByteArray writtenByQt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Other/rect"), QRect(1, 2, 3, 4));
        settings.setValue(QStringLiteral("Other/bytes"), QByteArray("\x01z", 2));
        settings.setValue(QStringLiteral("Other/list"), QStringList{QStringLiteral("a"), {}});
        settings.beginGroup(Group);
        settings.setValue(QStringLiteral("%2Fa.sec"),
                          QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"));
        settings.setValue(QStringLiteral("%2Fempty.sec"), QString());
        settings.setValue(QStringLiteral("odd"), QStringLiteral(" @a\t\"q\"\\\n;é€\x01"
                                                                "7 "));
        settings.setValue(QStringLiteral("~key é"), QStringLiteral("@@x"));
        settings.endGroup();
    }
    return readBytes(path);
}

struct TextCase {
    const char* name;
    QByteArray text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsTextVsQt : public ::testing::TestWithParam<TextCase> {
protected:
    QtReader qt;
};

TEST_P(SettingsTextVsQt, ReadsAndChangesAsQtReads)
{
    const QByteArray& text = GetParam().text;
    QSettings& before = qt.read(asTheNewerReaderSeesIt(text));
    const SettingsText::Scan whole = SettingsText::scan(text, Group, {}, 1000);
    ASSERT_EQ(whole.status == SettingsText::Status::Unparseable,
              before.status() == QSettings::FormatError);
    if (before.status() != QSettings::NoError)
        return;

    const QHash<QString, QVariant> values = qtValues(before);
    before.beginGroup(Group);
    const QStringList keys = before.childKeys();
    before.endGroup();
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const SettingsText::Entry entry = SettingsText::scan(text, Group, key, 1000).entry;
        ASSERT_TRUE(entry.present);
        const QVariant& value = values.value(Group + QLatin1Char('/') + key);
        if (const std::optional<QString> expected = qtValueAsText(value))
            EXPECT_EQ(entry.value, *expected);
        else
            EXPECT_FALSE(entry.value.isEmpty());
    }

    // A new entry, and each entry of the group changed in turn, with a value
    // that needs quotes and escapes.
    const QString value = QStringLiteral(" a, \"b\"; c\\d\n ");
    QStringList changed = keys;
    changed << QStringLiteral("%2Fnew.sec");
    for (const QString& key : changed) {
        SCOPED_TRACE(key.toStdString());
        const SettingsText::Scan scanned = SettingsText::scan(text, Group, key, 1000);
        const QByteArray after = SettingsText::withEntry(text, scanned, Group, key, value);
        QHash<QString, QVariant> expected = values;
        expected.insert(Group + QLatin1Char('/') + key, value);
        QSettings& reread = qt.read(asTheNewerReaderSeesIt(after));
        ASSERT_EQ(reread.status(), QSettings::NoError) << after.toStdString();
        EXPECT_EQ(qtValues(reread), expected) << after.toStdString();
        const SettingsText::Entry entry = SettingsText::scan(after, Group, key, 1000).entry;
        EXPECT_EQ(entry.value, value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsTextVsQt,
    ::testing::Values(
        TextCase{"WrittenByQt", writtenByQt()}, TextCase{"Empty", ""},
        TextCase{"NoSection", "k=1\n"}, TextCase{"NoLineEndAtTheEnd", "[Clorvane]\nk=1"},
        TextCase{"HeadingAtTheEnd", "[Other]\nx=1\n[Clorvane]"},
        TextCase{"CommentAtTheEnd", "[Clorvane]\nk=1\n;c"},
        TextCase{"Comments", "; c\n[Clorvane]\n; c2\nk=v ; trailing\n  ;c3\n  x = y\n"},
        TextCase{"QuoteAcrossLines", "[Clorvane]\nk=\"a\nb\"\nx=1\n"},
        TextCase{"BackslashAtALineEnd", "[Clorvane]\nk=a\\\nb\nx=1\n"},
        TextCase{"SectionsBeforeAndAfter", "[A]\nx=1\n[Clorvane]\nk=2\n[B]\ny=3\n"},
        TextCase{"RepeatedSection", "[Clorvane]\nk=1\n[Other]\nk=2\n[Clorvane]\nk=3\nk=4\n"},
        TextCase{"KeyOutsideTheSection", "Clorvane\\k=root\n[General]\nx=1\n[Clorvane]\nj=2\n"},
        TextCase{"KeyInAndOutsideTheSection", "Clorvane\\k=root\n[Clorvane]\nk=own\n"},
        TextCase{"PercentGeneral", "[%General]\nk=1\n[Clorvane]\nk=2\n"},
        TextCase{"SectionByEscapes", "[%43lorvane]\nk=1\n[Clorvane]\nj=2\n"},
        TextCase{"ByteOrderMark", "\xEF\xBB\xBF[Clorvane]\nk=1\n"},
        TextCase{"ByteOrderMarkBeforeAKey", "\xEF\xBB\xBFk=1\n[Clorvane]\nj=2\n"},
        TextCase{"ByteOrderMarkBeforeAHashLine", "\xEF\xBB\xBF# c\n[Clorvane]\nj=2\n"},
        TextCase{"TwoByteOrderMarksBeforeAKey", "\xEF\xBB\xBF\xEF\xBB\xBF[Cl?c=x\n"},
        TextCase{"TwoByteOrderMarksBeforeAHeading", "\xEF\xBB\xBF\xEF\xBB\xBF[Clorvane]\nk=1\n"},
        TextCase{"ByteOrderMarkBeforeAKeyInTheSection", "[Clorvane]\n\xEF\xBB\xBFk=1\n"},
        TextCase{"CrLf", "[Clorvane]\r\nk=1\r\nj=\"2\"\r\n"},
        TextCase{"EscapesAndCommas", "[Clorvane]\nk=\\x41\\101\\n\\q,  b  ,\"c, d\" , e\n"},
        TextCase{"EscapedKeys", "[Clorvane]\n%41b%U00e9=1\nsub\\k=2\n%zz=3\n"},
        // Qt reads the digits of an escape as a number, with what its number
        // reading allows around them.
        TextCase{"KeySpellingsOfTheNumberReader",
                 "[Clorvane]\n%U0x25a=1\n%U 025b=2\n%U+025c=3\n% 41=4\n%U-025=5\n"
                 "%U0x2=6\n%U 2F=7\n%+7A=8\n%0x=9\n%U  25=10\n%U25 =11\n"},
        TextCase{"KeySpellingsInASection", "[%U0x43lorvane]\nk=1\n[% 43lorvane]\nj=2\n"},
        // A text without the section, whose last line would carry on into
        // what follows it.
        TextCase{"NoSectionEndingInABackslash", "[Other]\nk=a\\"},
        TextCase{"NoSectionEndingInABackslashAndALineEnd", "[Other]\nk=a\\\n"},
        TextCase{"NoHeadingEndingInABackslashAndALineEnd", "k=a\\\n"},
        TextCase{"NoSectionEndingInAnOpenQuote", "[Other]\nk=\"open"},
        TextCase{"NoHeadingEndingInAnOpenQuote", "k=\"open\n"},
        TextCase{"NoHeadingEndingInABackslashAfterAMark", "\xEF\xBB\xBFk=a\\"},
        TextCase{"OwnHeadingEndingInABackslash", "k=1\n[Other]\nj=2\n[Clorvane] \\"},
        TextCase{"OwnHeadingEndingInAnOpenQuote", "[Clorvane] \"x"},
        TextCase{"TypedLookingValues",
                 "[Clorvane]\na=@Invalid()\nb=@@x\nc=@@a, @@b\nd=@ByteArray(zz)\n"
                 "e=@Rect(1 2 3 4)\nf=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\ng=@x, y\n"},
        TextCase{"SemicolonInALine", "[Clorvane]\nk=a;b\nj=\"a;b\"\n"},
        TextCase{"EqualsInQuotes", "[Clorvane]\n\"a=b\"=c\n"},
        TextCase{"Utf8", "[Clorvane]\nk=\xC3\xA9t\xC3\xA9\\x20\xE2\x82\xAC\nj=\xFF\xFE\n"},
        TextCase{"UnclosedHeading", "[Clorvane\nk=1\n"},
        TextCase{"LineWithoutEquals", "[Clorvane]\njunk\n"},
        TextCase{"LineWithoutEqualsBeforeAnySection", "junk\n[Clorvane]\nk=1\n"}),
    CaseName());

// A text ending in a quote left open would swallow a section added at its
// end: the section goes before the text's first heading, and the change
// reads back, for Qt as for the store.
TEST(SettingsText, ChangeAfterALineThatCarriesOverReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    const QByteArray text("[Other]\nk=\"open");
    writeBytes(path, text);
    ASSERT_TRUE(SettingsFile::read(path, QStringLiteral("Other"), QStringLiteral("k")).ok);

    const WriteResult written =
        SettingsFile::replace(path, Group, QStringLiteral("n"), QStringLiteral("v"));

    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    EXPECT_EQ(SettingsFile::read(path, Group, QStringLiteral("n")).entry.value,
              QStringLiteral("v"));
    QSettings qt(path, QSettings::IniFormat);
    EXPECT_EQ(qt.value(QStringLiteral("Clorvane/n")).toString(), QStringLiteral("v"));
    EXPECT_EQ(qt.value(QStringLiteral("Other/k")).toString(), QStringLiteral("open"));
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("store.ini")});
}

// A text that does not parse names its first line that does not, counting
// every line end, and why.
TEST(SettingsText, NamesTheFirstLineThatDoesNotParse)
{
    const struct {
        QByteArray text;
        qsizetype line;
        FileError::Flaw flaw;
    } cases[] = {
        {"# c\n", 1, FileError::Flaw::NoEquals},
        {"[Clorvane]\nk=1\n# c\n[Autre\n", 3, FileError::Flaw::NoEquals},
        {"[Clorvane]\r\n\r\nk=1\r[Autre\r\nj\n", 4, FileError::Flaw::UnclosedHeading},
        {"k=\"a\nb\"\nc\n", 3, FileError::Flaw::NoEquals},
        {"\xEF\xBB\xBF\n\n  junk", 3, FileError::Flaw::NoEquals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const SettingsText::Scan scanned = SettingsText::scan(c.text, Group, {}, 100);
        EXPECT_EQ(scanned.status, SettingsText::Status::Unparseable);
        EXPECT_EQ(scanned.flawLine, c.line);
        EXPECT_EQ(scanned.flaw, c.flaw);
    }
}

TEST(SettingsText, StopsPastTheLineLimit)
{
    EXPECT_EQ(SettingsText::scan("[Clorvane]\na=\nb=\n", Group, {}, 3).status,
              SettingsText::Status::Parsed);
    EXPECT_EQ(SettingsText::scan("[Clorvane]\na=\nb=\n;c\nc=\n", Group, {}, 3).status,
              SettingsText::Status::TooManyLines);
}

} // namespace
