// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QFileDialog>
#include <QWindow>

#include <ostream>

namespace {

using WindowCommandsTest = WindowFixture;

// The dialog blocks inside trigger(), so its answer is queued on the driver first and the results
// can be checked as soon as trigger() returns. The bytes hold a CR LF and \xE0, and the editor
// must give back one line break and "à".
TEST_F(WindowCommandsTest, LoadEntryShowsASecuredDocumentAndEnablesSave)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("Bonjour\r\n\xE0 tous"));
    ModalDriver driver;
    driver.then(ModalDriver::chooseFile(document));

    entry("mnucharg")->trigger();

    EXPECT_EQ(driver.problems(), QString());
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen()[0].kind, QStringLiteral("QFileDialog"));
    EXPECT_EQ(driver.seen()[0].caption, QStringLiteral("Entregistrer Votre Texte"));
    EXPECT_EQ(window->title(), document);
    EXPECT_EQ(editorTextWithNewlines(), QStringLiteral("Bonjour\nà tous"));
    EXPECT_TRUE(entry("mnuenr")->isEnabled());
}

// The same route through the plain-file entry: \xE9 on both sides of the "t" must read as "été",
// and Save must stay disabled, unlike after loading a .sec document.
TEST_F(WindowCommandsTest, OpenEntryShowsAPlainFileAndLeavesSaveDisabled)
{
    const QString notes = path(QStringLiteral("notes.TXT"));
    writeBytes(notes, "Ligne un\r\nLigne \xE9t\xE9");
    ModalDriver driver;
    driver.then(ModalDriver::chooseFile(notes));

    entry("mnuouvrir")->trigger();

    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(window->title(), notes);
    EXPECT_EQ(editorTextWithNewlines(), QStringLiteral("Ligne un\nLigne été"));
    EXPECT_FALSE(entry("mnuenr")->isEnabled());
}

TEST_F(WindowCommandsTest, SaveEntryWritesTheEditedTextOverTheLoadedDocument)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("avant"));
    {
        // This driver lives only for the load, so that the one made for the save starts with an
        // empty record and a dialog seen there can only come from the save.
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document));
        entry("mnucharg")->trigger();
        ASSERT_EQ(driver.problems(), QString());
    }
    window->setEditorText(QStringLiteral("après\nrelecture"));
    ModalDriver driver;
    entry("mnuenr")->trigger();

    EXPECT_TRUE(driver.seen().isEmpty());
    // The "\n" set in the editor has to reach the file as CR LF, and "è" as the single byte \xE8.
    EXPECT_EQ(readBytes(document), securedBytes("apr\xE8s\r\nrelecture"));
    EXPECT_EQ(window->title(), document);
}

// A letter pasted as the letter and a combining mark, as some programs and
// file systems give it, is saved as the page's letter, with no question.
TEST_F(WindowCommandsTest, APastedDecomposedLetterIsSavedAsThePagesLetter)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("avant"));
    window->openFile(document);
    ASSERT_EQ(window->title(), document);
    auto* editor = control<QPlainTextEdit>("Text1");
    // Replaces the loaded text through the editor's own insertion, as a paste would, instead of
    // going through setEditorText().
    editor->selectAll();
    editor->insertPlainText(QStringLiteral("e\u0301te\u0301 a\u0300 Orle\u0301ans"));
    ModalDriver driver; // any question is a failure
    entry("mnuenr")->trigger();

    EXPECT_EQ(driver.problems(), QString());
    EXPECT_TRUE(driver.seen().isEmpty());
    // The literal is cut after \xE9 because a hex escape takes every hex digit that follows: the
    // "a" of "ans" would become part of it.
    EXPECT_EQ(readBytes(document), securedBytes("\xE9t\xE9 \xE0 Orl\xE9"
                                                "ans"));
}

// Qt reads "[*]" in a window title as the place of its "modified" mark. A
// document whose path holds it is named exactly by the caption the platform
// shows, and title() gives back the path that Save then writes to.
TEST_F(WindowCommandsTest, APathHoldingTheModifiedPlaceholderIsShownAndSavedAsItIs)
{
    // Each path mixes the mark differently: alone, doubled (Qt reads a pair as one literal "[*]"),
    // several apart, nested so that taking out the inner one leaves a new "[*]", and cut in half.
    // The file name adds one more each time.
    for (const char* folder : {"a[*]b", "[*][*]", "x[*]y[*]z[*]", "[[*]*]", "[*", "*]"}) {
        SCOPED_TRACE(folder);
        const QString document = makeDir(QString::fromUtf8(folder)) + QStringLiteral("/n[*].sec");
        writeBytes(document, securedBytes("avant"));
        {
            ModalDriver driver;
            driver.then(ModalDriver::chooseFile(document));
            entry("mnucharg")->trigger();
            ASSERT_EQ(driver.problems(), QString());
        }
        // Qt fills the placeholder differently when the window is modified, so a path that looks
        // right in one state could still be wrong in the other.
        for (const bool modified : {false, true}) {
            window->setWindowModified(modified);
            EXPECT_EQ(window->title(), document);
            ASSERT_NE(window->windowHandle(), nullptr);
            EXPECT_EQ(window->windowHandle()->title(), document);
        }
        window->setWindowModified(false);

        window->setEditorText(QStringLiteral("après"));
        ModalDriver driver;
        entry("mnuenr")->trigger();
        EXPECT_TRUE(driver.seen().isEmpty());
        EXPECT_EQ(readBytes(document), securedBytes("apr\xE8s"));
        // Had the save gone to a differently spelled name, a second file would be listed here.
        EXPECT_EQ(filesIn(QFileInfo(document).path()), QStringList{QStringLiteral("n[*].sec")});
    }
}

// One answer to the password question and what must follow: "No" writes the file and hides the
// panel, "Cancel" writes nothing and leaves the panel up for another try.
struct PanelSaveCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool written;
    bool panelShownAfter;
};

// GoogleTest finds this by argument type; without it a failure would print the struct as raw
// bytes.
void PrintTo(const PanelSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// WindowFixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PanelSaveButtonTest : public WindowFixture,
                            public ::testing::WithParamInterface<PanelSaveCase> {};

TEST_P(PanelSaveButtonTest, SavesInTheChosenDirectoryUnderTheTypedName)
{
    const PanelSaveCase& c = GetParam();
    const QString directory = makeDir(QStringLiteral("documents"));
    ASSERT_TRUE(dir1()->setPath(directory));
    entry("mnuenreg")->trigger();
    // The expected file is "brouillon.sec", so nothing the box held before the click may remain in
    // front of or behind the typed name.
    QTest::mouseClick(text2(), Qt::LeftButton);
    ModalDriver::typeText(text2(), QStringLiteral("brouillon"));
    window->setEditorText(QStringLiteral("premier jet"));
    ModalDriver driver;
    driver.then(ModalDriver::click(c.answer));

    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);

    EXPECT_EQ(driver.problems(), QString());
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen()[0].text,
              QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"));
    const QString target = directory + QStringLiteral("/brouillon.sec");
    EXPECT_EQ(QFile::exists(target), c.written);
    if (c.written) {
        EXPECT_EQ(readBytes(target), securedBytes("premier jet"));
    }
    // In both cases the title stays the program's name: a panel save does not put the saved path
    // in the caption, unlike a load.
    EXPECT_EQ(window->title(), QStringLiteral("Clorvane"));
    EXPECT_EQ(inSight(control<QWidget>("Command1")), c.panelShownAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PanelSaveButtonTest,
                         ::testing::ValuesIn(std::vector<PanelSaveCase>{
                             {"NoPassword", QMessageBox::No, true, false},
                             {"Cancel", QMessageBox::Cancel, false, true},
                         }),
                         CaseName());

} // namespace
