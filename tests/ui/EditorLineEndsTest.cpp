// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "DocumentCodePage.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>

namespace {

using DocumentCodePage::fromEditorText;
using DocumentCodePage::toEditorText;

// Loads bytes with show(), edits them as a user would, and compares savedBytes() with the bytes
// expected, so each test passes through both toEditorText() and fromEditorText(). shownLines()
// looks at the same document from the other side: the bytes could come back right while two lines
// were shown as one.
class EditorLineEndsTest : public WindowFixture {
protected:
    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }

    // What "&Enregistrer" would write of the editor's text, scrambling aside.
    QByteArray savedBytes() const { return fromEditorText(window->editorText()); }

    void show(const QByteArray& bytes) { window->setEditorText(toEditorText(bytes)); }

    // The lines the editor shows, one paragraph each.
    QStringList shownLines() const
    {
        // A text ending in a line end has an empty last line, and an empty document gives one
        // empty string, just as split() does on the expected text.
        QStringList lines;
        for (QTextBlock b = editor()->document()->begin(); b.isValid(); b = b.next())
            lines.append(b.text());
        return lines;
    }

    // `position` counts characters of the document, where a paragraph break is one character even
    // if it is saved as CR LF. Each '\n' in `text` is pressed as Return, and `modifiers` apply to
    // those presses only.
    void typeAt(int position, const QString& text, Qt::KeyboardModifiers modifiers = {})
    {
        // textCursor() returns a copy: moving it changes nothing in the editor until
        // setTextCursor().
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(position);
        editor()->setTextCursor(cursor);
        editor()->setFocus();
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(editor(), Qt::Key_Return, modifiers);
            else
                ModalDriver::typeText(editor(), QString(c));
        }
    }
};

struct RoundTripCase {
    const char* name;
    QByteArray bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray everyByte()
{
    QByteArray bytes(256, Qt::Uninitialized);
    // The counter is an int because 256 does not fit in a byte. In this ascending order LF (0x0A)
    // and CR (0x0D) stand apart, so each is a line end of its own; pairs are left to
    // mixedLineEnds().
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

// Line ends of every kind in every order, at every distance from each other.
QByteArray mixedLineEnds()
{
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", "\n\n", "\r\r"};
    QByteArray bytes;
    for (int i = 0; i < 300; ++i) {
        // Lines are 0 to 6 letters long. For i = 7k + r the end chosen is (k + 5r) % 7, so over
        // seven rounds each length meets each end. An empty line puts two ends side by side: i = 6
        // ends in "\r", i = 7 has no letters and ends in "\n", and the two meet as "\r\n".
        bytes.append(QByteArray(i % 7, char('a' + i % 26)));
        bytes.append(ends[(i * 5 + i / 7) % std::size(ends)]);
    }
    return bytes;
}

class EditorRoundTrip : public EditorLineEndsTest,
                        public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(EditorRoundTrip, TheTextReadBackGivesTheSameBytesAndEveryLineIsALine)
{
    const QByteArray& bytes = GetParam().bytes;
    show(bytes);
    EXPECT_EQ(savedBytes(), bytes);

    // Each line end is a paragraph break: no line is folded into another, and
    // each line shows its own characters.
    QByteArray normalised = bytes;
    // CR LF has to go first, or its CR would become a break of its own. "a\r\r\nb" becomes
    // "a\n\nb", three lines with an empty one in the middle.
    normalised.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList expected = DocumentCodePage::decode(normalised).split(u'\n');
    EXPECT_EQ(shownLines(), expected);
}

// The Nul case gives its length, 6, because a QByteArray made from a plain literal stops at the
// first zero byte.
INSTANTIATE_TEST_SUITE_P(Bytes, EditorRoundTrip,
                         ::testing::ValuesIn(std::vector<RoundTripCase>{
                             {"UnixAndMacLines", "unix\nline\nmac\rcr"},
                             {"CrLfThenCr", "\r\n\r"},
                             {"LfThenCr", "\n\r"},
                             {"CrCrLf", "a\r\r\nb"},
                             {"LoneCrAtEnd", "fin\r"},
                             {"LoneLfAtStart", "\ndebut"},
                             {"OnlyACr", "\r"},
                             {"OnlyAnLf", "\n"},
                             {"Empty", ""},
                             {"CrLfLines", "un\r\ndeux\r\n"},
                             {"Nul", QByteArray("a\0b\r\0\n", 6)},
                             {"C1Range", "\x80\x81\x8D\x8F\x90\x9D\x9F\r\x85\n\x92"},
                             {"LineSeparatorInUtf8", "\xE2\x80\xA8\n\xE2\x80\xA9\r\n"},
                             {"NoBreakSpaces", "\xA0\r\xA0 \n"},
                             {"EveryByte", everyByte()},
                             {"MixedLineEnds", mixedLineEnds()},
                         }),
                         CaseName());

TEST_F(EditorLineEndsTest, EnterTypesTheLineEndOfTheLineItSplits)
{
    // (In a new text Enter is CR LF: ClorvaneWindowTest.) In a file with LF
    // line ends Enter types LF, and in a line ending with a lone CR, CR; the
    // line pressed in keeps its own line end.
    show("ab\ncd\ref");
    // Position 1 lies between "a" and "b", in a line that ends with LF.
    typeAt(1, QStringLiteral("\n"));
    EXPECT_EQ(savedBytes(), QByteArray("a\nb\ncd\ref"));
    // The first Enter added one character: "a", break, "b", break and "c" now come before position
    // 5, so this splits "cd", whose end is CR.
    typeAt(5, QStringLiteral("\n"));
    EXPECT_EQ(savedBytes(), QByteArray("a\nb\nc\rd\ref"));
    EXPECT_EQ(shownLines(), QStringList({"a", "b", "c", "d", "ef"}));
}

TEST_F(EditorLineEndsTest, EditsAndUndoKeepTheOtherLinesEnds)
{
    const QByteArray bytes = "unix\nline\nmac\rcr\r\nfin";
    show(bytes);
    // "unix" and its break take positions 0 to 4, so position 6 is just after the "l" of "line".
    typeAt(6, QStringLiteral("xy"));
    EXPECT_EQ(savedBytes(), QByteArray("unix\nlxyine\nmac\rcr\r\nfin"));
    QTextCursor cursor = editor()->textCursor();
    // Position 4 is the break after "unix", and Delete removes it.
    cursor.setPosition(4);
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmac\rcr\r\nfin"));
    // Joining two lines keeps the line end of the first.
    cursor.setPosition(14);
    // Position 14 is the break after "mac": ten characters of "unixlxyine", a break, then three
    // more. The CR of "mac" stays as the end of the joined line, and the CR LF after "cr" goes.
    editor()->setTextCursor(cursor);
    QTest::keyClick(editor(), Qt::Key_Delete);
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmaccr\rfin"));

    QTextDocument* doc = editor()->document();
    // Typed characters may be merged into one undo step, so the steps are not counted. Loading
    // must not be an undo step itself, or the loop would go back past the loaded text.
    while (doc->isUndoAvailable())
        doc->undo();
    EXPECT_EQ(savedBytes(), bytes);
    // Redo has to bring back the line ends as well as the characters.
    while (doc->isRedoAvailable())
        doc->redo();
    EXPECT_EQ(savedBytes(), QByteArray("unixlxyine\nmaccr\rfin"));
}

// `position` counts as in typeAt(); `saved` is the whole document expected after the paste.
struct PasteCase {
    const char* name;
    QByteArray document;
    int position;
    QString pasted;
    QByteArray saved;
};

void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorPaste : public EditorLineEndsTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(EditorPaste, EachPastedLineBreakIsAnEnter)
{
    const PasteCase& c = GetParam();
    show(c.document);
    QApplication::clipboard()->setText(c.pasted);
    QTextCursor cursor = editor()->textCursor();
    cursor.setPosition(c.position);
    editor()->setTextCursor(cursor);

    editor()->paste();

    EXPECT_EQ(savedBytes(), c.saved);
    // A single undo must take back the whole paste, however many lines it had.
    editor()->undo();
    EXPECT_EQ(savedBytes(), c.document);
}

// In an empty text each break is saved as CR LF, whichever kind the clipboard holds, and a CR LF
// there counts as one break. Inside a line the breaks take that line's own end: "p1\np2" pasted
// into "ab\r\n" gives "ap1\r\np2b\r\n".
INSTANTIATE_TEST_SUITE_P(
    Clipboard, EditorPaste,
    ::testing::ValuesIn(std::vector<PasteCase>{
        {"UnixTextIntoANewText", "", 0, QStringLiteral("p1\np2\n"), "p1\r\np2\r\n"},
        {"WindowsTextIntoANewText", "", 0, QStringLiteral("p1\r\np2"), "p1\r\np2"},
        {"MacTextIntoANewText", "", 0, QStringLiteral("p1\rp2"), "p1\r\np2"},
        {"IntoALfLine", "ab\ncd\r\n", 1, QStringLiteral("p1\r\np2\np3"), "ap1\np2\np3b\ncd\r\n"},
        {"IntoACrLfLine", "ab\r\ncd\n", 1, QStringLiteral("p1\np2"), "ap1\r\np2b\r\ncd\n"},
        {"LineSeparatorStaysALoneLf", "ab", 1, QString(u'x') + QChar::LineSeparator + u'y',
         "ax\nyb"},
    }),
    CaseName());

TEST_F(EditorLineEndsTest, LoadThenSaveWritesTheFileBackByteForByte)
{
    const QString document = path(QStringLiteral("melange.sec"));
    const char text[] = "unix\nline\nmac\rcr\r\n\xA0\0fin\r";
    // The text has a zero byte in the middle, so its length comes from the array, less the
    // terminating zero.
    const QByteArray original = securedBytes(QByteArray(text, sizeof text - 1));
    writeBytes(document, original);
    {
        ModalDriver driver;
        // The answer is queued before the trigger, because the dialog has to be answered while it
        // is open.
        driver.then(ModalDriver::chooseFile(document));
        entry("mnucharg")->trigger();
        // An assertion, because if loading failed the file would still hold `original` and the
        // last comparison would prove nothing.
        ASSERT_EQ(driver.problems(), QString());
    }
    ModalDriver driver;
    // No answer is queued for this save, which is expected to need none.
    entry("mnuenr")->trigger();
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(readBytes(document), original);
}

TEST_F(EditorLineEndsTest, OpenThenPanelSaveWritesThePlainBytesScrambled)
{
    const QString notes = path(QStringLiteral("notes.txt"));
    const QByteArray plain = "[section]\ncle=valeur\n\rfin sans retour";
    writeBytes(notes, plain);
    const QString directory = makeDir(QStringLiteral("documents"));
    // The panel saves into the folder its list shows, so this is set before the save.
    ASSERT_TRUE(dir1()->setPath(directory));
    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(notes));
        entry("mnuouvrir")->trigger();
        ASSERT_EQ(driver.problems(), QString());
    }
    entry("mnuenreg")->trigger();
    QTest::mouseClick(text2(), Qt::LeftButton);
    // The name is typed without an extension; the file is looked for below as "notes.sec".
    ModalDriver::typeText(text2(), QStringLiteral("notes"));
    ModalDriver driver;
    driver.then(ModalDriver::click(QMessageBox::No));

    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);

    EXPECT_EQ(driver.problems(), QString());
    // The source was a plain file, yet the saved one must equal its scrambled form, with "\n\r"
    // still LF then CR.
    EXPECT_EQ(readBytes(directory + QStringLiteral("/notes.sec")), securedBytes(plain));
}

} // namespace
