// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "DocumentCodePage.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QGuiApplication>
#include <QMenuBar>

#include <ostream>

namespace {

using ClorvaneWindowTest = WindowFixture;

// Drives a main window through its widgets and menu actions, then checks what a user would find:
// control geometry, menu entries, the save panel, typed text and the question asked on quitting.
// The fixture supplies the window and finds controls and entries by object name, so a renamed
// control breaks these tests. Design sizes are in twips, divided by 15 to give pixels. The panel
// shows or hides with the window's height, which a parameterised test exercises with short action
// sequences. Where a question is expected, a ModalDriver gets its answer before the action that
// raises it.
struct Placement {
    const char* name;
    QRect twips; // left, top, width, height
};

TEST_F(ClorvaneWindowTest, StartsWithTheDesignedControlsAnEmptyEditorAndThePanelHidden)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Clorvane"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->editorText(), QString());
    EXPECT_FALSE(entry("mnuenr")->isEnabled());
    EXPECT_EQ(window->centralWidget()->width(), 10005 / 15);
    // The central widget ends at 4680 / 15 = 312 pixels, exactly where Drive1 begins. The panel's
    // controls therefore keep their full geometry while hidden, below the part that shows.
    EXPECT_EQ(window->centralWidget()->height(), 4680 / 15);

    const Placement placements[] = {
        {"Label1", {120, 0, 3015, 375}},     {"Text1", {120, 360, 9855, 4215}},
        {"Drive1", {120, 4680, 9855, 315}},  {"Dir1", {120, 5040, 9855, 1215}},
        {"Text2", {3120, 6360, 3255, 285}},  {"Command1", {3720, 6720, 1815, 255}},
        {"Label2", {8760, 6720, 1215, 255}},
    };
    // Each value in the table divides exactly by 15, so no rounding is involved: Text2 at 3120,
    // 6360 with size 3255 by 285 becomes 208, 424 with size 217 by 19.
    for (const Placement& p : placements) {
        const QRect& t = p.twips;
        EXPECT_EQ(control<QWidget>(p.name)->geometry(),
                  QRect(t.left() / 15, t.top() / 15, t.width() / 15, t.height() / 15))
            << p.name;
    }

    auto* label1 = control<QLabel>("Label1");
    EXPECT_EQ(label1->text(), QStringLiteral("Entrer Votre Texte Içi :"));
    EXPECT_EQ(label1->font().family(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(label1->font().pointSize(), 12);
    EXPECT_FALSE(label1->autoFillBackground());
    EXPECT_EQ(control<QPlainTextEdit>("Text1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text2()->text(), QStringLiteral("Entrer içi le nom du fichier"));
    EXPECT_EQ(control<QPushButton>("Command1")->text(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(control<QLabel>("Label2")->text(), QStringLiteral("Masquer"));
    EXPECT_EQ(control<QLabel>("Label2")->alignment(), Qt::AlignCenter);

    EXPECT_EQ(window->directoryPath(), QDir::currentPath());
    EXPECT_EQ(drive1()->currentIndex(), drive1()->driveIndexOf(QDir::currentPath()));
    for (const QWidget* w : panelControls())
        EXPECT_TRUE(outOfSight(w)) << w->objectName().toStdString();
}

TEST_F(ClorvaneWindowTest, MenusHoldTheirEntriesInOrderWithTheirMnemonics)
{
    const QList<QAction*> bar = window->menuBar()->actions();
    // Fatal on a mismatch, because bar[0] and bar[1] are indexed below.
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), QStringLiteral("&Fichier"));
    ASSERT_NE(bar[0]->menu(), nullptr);
    EXPECT_EQ(bar[0]->menu()->objectName(), QStringLiteral("mnufichier"));
    EXPECT_EQ(bar[1]->objectName(), QStringLiteral("mnuabout"));
    EXPECT_EQ(bar[1]->text(), QStringLiteral("&A propos"));
    EXPECT_EQ(bar[1]->menu(), nullptr);

    struct Entry {
        const char* name;
        const char* caption; // nullptr for a separator
    };
    const Entry expected[] = {
        {"mnucharg", "&Charger un document .sec"},
        {"f", nullptr},
        {"mnuouvrir", "Ouvrir"},
        {"mnuenr", "&Enregistrer"},
        {"mnuenreg", "&Enregistrer Sous"},
        {"mnutri", nullptr},
        {"mnuquitter", "&Quitter"},
    };
    const QList<QAction*> entries = bar[0]->menu()->actions();
    // The loop uses one index for both lists, so their sizes must agree before it starts.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]->objectName(), QLatin1String(expected[i].name));
        EXPECT_EQ(entries[i]->isSeparator(), expected[i].caption == nullptr) << expected[i].name;
        if (expected[i].caption) {
            EXPECT_EQ(entries[i]->text(), QString::fromUtf8(expected[i].caption));
        }
        // Just mnuenr is expected to be disabled. The two separators go through this check as well
        // and count as enabled.
        EXPECT_EQ(entries[i]->isEnabled(), QLatin1String(expected[i].name) != "mnuenr");
    }
}

// The steps a case can replay. The two resizes change the window's height directly, as a user
// dragging its edge would, without going through the menu entry or the Masquer label.
enum class PanelAction { SaveAs, Masquer, ResizeToShown, ResizeToHidden };

struct PanelCase {
    const char* name;
    std::vector<PanelAction> actions;
    bool shown;
};

void PrintTo(const PanelCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavePanelHeightTest : public WindowFixture,
                            public ::testing::WithParamInterface<PanelCase> {};

// Replays the actions of the case, checking heights after each SaveAs and Masquer, then checks the
// final state of the whole panel. An empty action list checks the window as it starts.
TEST_P(SavePanelHeightTest, ShowsEveryPanelControlOrNone)
{
    // Taken before any action, while the panel is still hidden, so it is the height that Masquer
    // has to bring back.
    const int hiddenHeight = window->height();
    // Zero means that no SaveAs has run yet. The first one has nothing to be compared with and
    // just records its height.
    int shownHeight = 0;
    for (PanelAction action : GetParam().actions) {
        switch (action) {
        case PanelAction::SaveAs:
            entry("mnuenreg")->trigger();
            break;
        case PanelAction::Masquer:
            QTest::mouseClick(control<QLabel>("Label2"), Qt::LeftButton);
            break;
        case PanelAction::ResizeToShown:
            // The window's height includes the menu bar, so that is added to the height wanted for
            // the central widget: 7035 / 15 = 469 pixels here, and 4680 / 15 = 312 for the hidden
            // size.
            window->resize(window->width(), window->menuBar()->height() + 7035 / 15);
            break;
        case PanelAction::ResizeToHidden:
            window->resize(window->width(), window->menuBar()->height() + 4680 / 15);
            break;
        }
        // Lets pending resize and layout events run, so that the heights read next are the settled
        // ones.
        QCoreApplication::processEvents();
        if (action == PanelAction::SaveAs) {
            // A second "Enregistrer Sous" leaves the window as the first made it.
            if (shownHeight) {
                EXPECT_EQ(window->height(), shownHeight);
            }
            shownHeight = window->height();
        }
        if (action == PanelAction::Masquer) {
            EXPECT_EQ(window->height(), hiddenHeight);
        }
    }

    const bool shown = GetParam().shown;
    // The same two heights as the resize actions set: 7830 - 795 = 7035 gives 469 pixels, and 5475
    // - 795 = 4680 gives 312.
    EXPECT_EQ(window->centralWidget()->height(), (shown ? 7830 - 795 : 5475 - 795) / 15);
    for (const QWidget* w : panelControls()) {
        // Both helpers are asked, so a control for which they give the same answer, neither in
        // sight nor out of it, fails one of the two checks.
        EXPECT_EQ(inSight(w), shown) << w->objectName().toStdString();
        EXPECT_EQ(outOfSight(w), !shown) << w->objectName().toStdString();
    }
    for (const char* editor : {"Label1", "Text1"})
        EXPECT_TRUE(inSight(control<QWidget>(editor))) << editor;
}

// The last two cases show that the height alone decides. ResizedByHand never triggers SaveAs yet
// ends with the panel shown, and ShownThenResizedByHand goes from 469 back to 312 pixels and ends
// with it hidden, without a click on Masquer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavePanelHeightTest,
    ::testing::ValuesIn(std::vector<PanelCase>{
        {"AtStart", {}, false},
        {"SaveAs", {PanelAction::SaveAs}, true},
        {"SaveAsTwice", {PanelAction::SaveAs, PanelAction::SaveAs}, true},
        {"SaveAsThenMasquer", {PanelAction::SaveAs, PanelAction::Masquer}, false},
        {"MasquerWhenHidden", {PanelAction::Masquer}, false},
        {"MasquerTwice", {PanelAction::SaveAs, PanelAction::Masquer, PanelAction::Masquer}, false},
        {"ResizedByHand", {PanelAction::ResizeToShown}, true},
        {"ShownThenResizedByHand", {PanelAction::SaveAs, PanelAction::ResizeToHidden}, false},
    }),
    CaseName());

TEST_F(ClorvaneWindowTest, EveryClickOnTheNameBoxEmptiesIt)
{
    entry("mnuenreg")->trigger();
    QLineEdit* name = text2();
    // This first click removes the starting prompt text. The loop then shows that later clicks
    // empty the box just the same, whatever the user has typed.
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(name->text(), QString());
    for (const QString& typed : {QStringLiteral("lettre"), QStringLiteral("été")}) {
        ModalDriver::typeText(name, typed);
        // The text must have arrived first, otherwise the empty box after the click would prove
        // nothing.
        ASSERT_EQ(window->nameText(), typed);
        QTest::mouseClick(name, Qt::LeftButton);
        EXPECT_EQ(name->text(), QString());
    }
}

TEST_F(ClorvaneWindowTest, EditorGivesBackEveryCodePageCharacterItWasGiven)
{
    // One byte of each value from 0 to 255, so the round trip covers control characters, both line
    // end characters and the upper half of the code page.
    QByteArray everyByte(256, '\0');
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    const QString text = DocumentCodePage::toEditorText(everyByte);
    // Makes sure the sample holds a no-break space. QPlainTextEdit::toPlainText() turns that
    // character into an ordinary space, so an editorText() built on it alone would lose the byte.
    ASSERT_TRUE(text.contains(QChar(0x00A0)));

    window->setEditorText(text);
    EXPECT_EQ(DocumentCodePage::fromEditorText(window->editorText()), everyByte);
}

TEST_F(ClorvaneWindowTest, EnterTypesCrLfAndShiftEnterALoneLf)
{
    auto* editor = control<QPlainTextEdit>("Text1");
    editor->setFocus();
    ModalDriver::typeText(editor, QStringLiteral("un\ndeux"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier); // a lone LF
    ModalDriver::typeText(editor, QStringLiteral("trois"));
    // Here both kinds of line end read as a newline. The bytes compared next tell them apart: CR
    // LF after "un" from Enter, a lone LF after "deux" from Shift+Enter.
    EXPECT_EQ(editorTextWithNewlines(), QStringLiteral("un\ndeux\ntrois"));
    EXPECT_EQ(DocumentCodePage::fromEditorText(window->editorText()),
              QByteArray("un\r\ndeux\ntrois"));
}

TEST_F(ClorvaneWindowTest, WaitCursorNestsAcrossBusyCalls)
{
    // Qt keeps override cursors on a stack. After two calls with true, the first false must leave
    // the wait cursor in place and the second must remove it, so calls have to be balanced.
    window->setBusy(true);
    window->setBusy(true);
    window->setBusy(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window->setBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Quitter asks before it drops edits that were never saved; a text just
// loaded or saved, and closing the window, ask nothing.
TEST_F(ClorvaneWindowTest, QuitterAsksOnlyWhileTheEditorHoldsUnsavedEdits)
{
    auto* editor = control<QPlainTextEdit>("Text1");
    const QString question = QStringLiteral(
        "Le texte a des modifications qui n'ont pas été enregistrées.\n\nQuitter sans les "
        "enregistrer ?");
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("Madame,"));
    window->openFile(document);
    ASSERT_EQ(window->title(), document);
    editor->setFocus();
    // The typed text has to go after "Madame,", since the save below is compared with "Madame,
    // bonjour".
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral(" bonjour"));
    {
        ModalDriver driver;
        driver.then(ModalDriver::click(QMessageBox::No));
        entry("mnuquitter")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(driver.texts(), QStringList{question});
        ASSERT_EQ(driver.seen().size(), 1);
        QStringList buttons = driver.seen()[0].buttonTexts;
        // The order of buttons in a message box depends on the platform, so they are sorted before
        // the comparison.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Non"), QStringLiteral("&Oui")}));
        EXPECT_TRUE(window->isVisible()) << "Non keeps the window and its text";
        EXPECT_TRUE(editor->toPlainText().endsWith(QStringLiteral(" bonjour")));
    }
    {
        // Saved: nothing left to lose.
        ModalDriver driver;
        entry("mnuenr")->trigger();
        // Just the start of the file is compared with the scrambled text. A failed save stops the
        // test, as the quit that follows relies on the edits having been saved.
        ASSERT_TRUE(readBytes(document).startsWith(Module1::CryptText("Madame, bonjour")))
            << driver.texts().join(u'|').toStdString() << editor->toPlainText().toStdString();
        entry("mnuquitter")->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        // No answer was queued for this driver. An empty list shows that neither the save nor the
        // quit raised a dialog.
        EXPECT_TRUE(driver.seen().isEmpty()) << driver.texts().join(u'|').toStdString();
    }
    // Quitting only hid the window, so the same window and text are used again. The typed
    // character makes the text unsaved once more.
    window->show();
    QTest::keyClicks(editor, QStringLiteral("!"));
    {
        // Enter pressed out of habit keeps the edits.
        ModalDriver driver;
        // The key goes to the box and not to a button, so it is the default button that answers.
        driver.then([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        entry("mnuquitter")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(driver.texts(), QStringList{question});
        EXPECT_TRUE(window->isVisible()) << "Enter answers Non";
    }
    {
        ModalDriver driver;
        driver.then(ModalDriver::click(QMessageBox::Yes));
        entry("mnuquitter")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.texts(), QStringList{question});
        EXPECT_FALSE(window->isVisible());
    }
    window->show();
    // Adds a new edit, so that close() is tried on a text with unsaved changes.
    QTest::keyClicks(editor, QStringLiteral("?"));
    {
        ModalDriver driver;
        window->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(driver.seen().isEmpty()) << "closing the window asks nothing";
    }
}

} // namespace
