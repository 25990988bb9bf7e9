// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The window as a keyboard user has it: active, every key going where the
// focus is.
class WindowKeyboardTest : public WindowFixture {
protected:
    // The base class must have created and shown the window first. Activation matters because
    // QApplication::focusWidget() is null while no window of the application is active, and
    // press() and typeAtFocus() would then fail.
    void SetUp() override
    {
        WindowFixture::SetUp();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Offscreen, nothing gives the window back its activation when a dialog
    // closes, as a desktop does.
    void reactivate() const
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    static std::string focusedName()
    {
        // Gives a printable name even without a focus, so a comparison fails with a readable
        // message instead of reading through a null pointer.
        return focused() ? focused()->objectName().toStdString() : "(none)";
    }
    // Sends the key to whichever control has the focus at that moment, so a test also proves where
    // the focus was. If the key opens a modal dialog, this returns only after the dialog has
    // closed, hence the driver is prepared beforehand. A failed assertion leaves this function
    // only, not the calling test.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(focused(), nullptr) << "no control has the focus";
        QTest::keyClick(focused(), key, modifiers);
    }
    static void typeAtFocus(const QString& text)
    {
        ASSERT_NE(focused(), nullptr) << "no control has the focus";
        ModalDriver::typeText(focused(), text);
    }

    void showPanel() const
    {
        entry("mnuenreg")->trigger();
        // Lets events still queued by the entry be delivered before the visibility is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(control<QWidget>("Command1")->isVisible());
    }
    // Command1 stands for the whole panel here; WithThePanelHiddenNoKeyReachesItsControls looks at
    // all five controls.
    bool panelShown() const { return control<QWidget>("Command1")->isVisible(); }
    QPlainTextEdit* text1() const { return control<QPlainTextEdit>("Text1"); }
};

TEST_F(WindowKeyboardTest, AfterAPanelSaveTypingGoesToTheEditor)
{
    ASSERT_TRUE(dir1()->setPath(makeDir(QStringLiteral("documents"))));
    showPanel();
    text2()->setFocus();
    // The box starts with a prompt text, which would otherwise end up in the file name.
    text2()->clear();
    typeAtFocus(QStringLiteral("lettre"));
    ModalDriver driver;
    driver.then(ModalDriver::click(QMessageBox::No));

    press(Qt::Key_Return);

    EXPECT_EQ(driver.problems(), QString());
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("documents/lettre.sec"))));
    EXPECT_FALSE(panelShown());
    reactivate();
    EXPECT_EQ(focusedName(), "Text1");
    typeAtFocus(QStringLiteral("suite du texte"));
    // Space presses a focused button, so it would start a second save if the focus had stayed on
    // Command1. In the editor it only adds the trailing blank expected below.
    press(Qt::Key_Space);
    EXPECT_EQ(window->editorText(), QStringLiteral("suite du texte "));
    // Still the typed name alone, so none of the later text went into the name box.
    EXPECT_EQ(window->nameText(), QStringLiteral("lettre"));
    EXPECT_EQ(driver.seen().size(), 1) << "a key started another save";
}

// Tries the keys that could carry the focus out of the editor. Plain Tab is not among them, since
// the editor takes it as text. Each combination is pressed three times and the focus checked after
// every press, twelve checks in all.
TEST_F(WindowKeyboardTest, WithThePanelHiddenNoKeyReachesItsControls)
{
    EXPECT_EQ(focusedName(), "Text1");
    ModalDriver driver;
    const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> moves = {
        {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& [key, modifiers] : moves) {
        for (int i = 0; i < 3; ++i) {
            press(key, modifiers);
            EXPECT_EQ(focusedName(), "Text1")
                << QKeySequence(key | modifiers).toString().toStdString();
        }
    }
    // A hidden save button that had the focus would open the password question on this key; the
    // name box would change its prompt text. Both are checked below.
    press(Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.seen().isEmpty());
    EXPECT_EQ(window->nameText(), QStringLiteral("Entrer içi le nom du fichier"));
    for (QWidget* w : panelControls()) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
}

// Ctrl+Tab is needed for the first step because the editor keeps plain Tab for itself. From Drive1
// on, five plain Tabs go through the panel and the last one comes back to the editor.
TEST_F(WindowKeyboardTest, CtrlTabLeavesTheEditorAndTabFollowsThePanelInItsVisualOrder)
{
    showPanel();
    press(Qt::Key_Tab, Qt::ControlModifier);
    for (const char* name : {"Drive1", "Dir1", "Text2", "Command1", "Label2"}) {
        // Checked before the key is pressed, so the first round tests where Ctrl+Tab led and each
        // later one tests the Tab of the round before.
        EXPECT_EQ(focusedName(), name);
        press(Qt::Key_Tab);
    }
    // Back in the editor, Tab types a tab.
    EXPECT_EQ(focusedName(), "Text1");
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "Text1");
    EXPECT_EQ(window->editorText(), QStringLiteral("\t"));
    // Qt reports Shift+Tab as Key_Backtab. Going backwards out of the editor must land on the last
    // control of the panel, not the first.
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "Label2");
}

// A key and the object name of the panel control that has the focus when it is pressed. Return and
// Enter are separate keys in Qt, the second being the keypad's, so each has its own case.
struct SaveKeyCase {
    const char* name;
    const char* control;
    Qt::Key key;
};

void PrintTo(const SaveKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class SaveKeyTest : public WindowKeyboardTest, public ::testing::WithParamInterface<SaveKeyCase> {};

TEST_P(SaveKeyTest, StartsThePanelSave)
{
    showPanel();
    control<QWidget>(GetParam().control)->setFocus();
    ModalDriver driver;
    // Cancelling ends the save at the question, so no file is written and only the start of the
    // save is tested.
    driver.then(ModalDriver::click(QMessageBox::Cancel));

    press(GetParam().key);

    EXPECT_EQ(driver.problems(), QString());
    // Exactly one question: a key handled both by the control and by the panel would ask twice.
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen()[0].text,
              QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"));
}

// A key that reaches the question's box in its first pass of events, before
// the application has handed it the focus (its activation comes after, as an
// event), answers it: the control that started the save still has the focus
// then, and its Escape must not take the key and hide the panel behind the box.
TEST_P(SaveKeyTest, EscapeAsTheQuestionComesAnswersIt)
{
    const QString folder = makeDir(QStringLiteral("documents"));
    ASSERT_TRUE(dir1()->setPath(folder));
    showPanel();
    control<QWidget>(GetParam().control)->setFocus();
    QString question;
    std::string focusAtKey = "(no box)";
    // Queued before the key is pressed, so it runs as soon as the question's own event loop starts
    // turning, while press() is still blocked. A direct call would run now, with no box open.
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a box, focusAtKey keeps "(no box)" and the comparison after the key press
            // fails.
            if (!box)
                return;
            question = box->text();
            focusAtKey = focusedName();
            // QWidget::focusWidget() gives the child that will have the focus once the box is
            // active, so it is of use before the activation. The box itself is the fallback when
            // no child is set.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        },
        Qt::QueuedConnection);
    // A box the key left open is recorded and closed.
    ModalDriver driver;

    press(GetParam().key);
    // Also runs the queued call if no box ever opened, while the two locals it holds by reference
    // still exist.
    QCoreApplication::processEvents();

    // Guards the test itself: if the focus had already moved to the box, the early moment this
    // case is about would have been missed and the other checks would prove nothing.
    EXPECT_EQ(focusAtKey, GetParam().control) << "the key did not come before the activation";
    EXPECT_EQ(question, QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"));
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_TRUE(panelShown()) << "Annuler leaves the panel";
    // The folder is still empty, so Escape counted as Cancel and not as "No", which would have
    // saved without a password.
    EXPECT_EQ(filesIn(folder), QStringList());
    // Once the question is gone, Escape hides the panel again.
    reactivate();
    control<QWidget>(GetParam().control)->setFocus();
    press(Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveKeyTest,
                         ::testing::ValuesIn(std::vector<SaveKeyCase>{
                             {"ReturnInTheNameBox", "Text2", Qt::Key_Return},
                             {"EnterInTheNameBox", "Text2", Qt::Key_Enter},
                             {"ReturnOnTheButton", "Command1", Qt::Key_Return},
                             {"EnterOnTheButton", "Command1", Qt::Key_Enter},
                             {"SpaceOnTheButton", "Command1", Qt::Key_Space},
                         }),
                         CaseName());

// A key and the panel control it is pressed on; each pair must hide the panel without starting a
// save.
struct HideKeyCase {
    const char* name;
    const char* control;
    Qt::Key key;
};

void PrintTo(const HideKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class HideKeyTest : public WindowKeyboardTest, public ::testing::WithParamInterface<HideKeyCase> {};

TEST_P(HideKeyTest, HidesThePanelAsMasquerDoesAndGivesTheFocusBack)
{
    // Read while the panel is still hidden: it is the height the window must return to.
    const int hiddenHeight = window->height();
    showPanel();
    control<QWidget>(GetParam().control)->setFocus();
    ModalDriver driver;

    press(GetParam().key);
    QCoreApplication::processEvents();

    EXPECT_FALSE(panelShown());
    EXPECT_EQ(window->height(), hiddenHeight);
    // The focus was on a control that is now hidden, so the window has to hand it to the editor;
    // otherwise the next keys typed would be lost.
    EXPECT_EQ(focusedName(), "Text1");
    EXPECT_TRUE(driver.seen().isEmpty());
}

// Label2 answers to Space, Return and Escape. The other four controls have Escape only, since
// Return and Space mean something else there, such as starting the save on Command1.
INSTANTIATE_TEST_SUITE_P(Keys, HideKeyTest,
                         ::testing::ValuesIn(std::vector<HideKeyCase>{
                             {"SpaceOnMasquer", "Label2", Qt::Key_Space},
                             {"ReturnOnMasquer", "Label2", Qt::Key_Return},
                             {"EscapeOnMasquer", "Label2", Qt::Key_Escape},
                             {"EscapeInTheDriveList", "Drive1", Qt::Key_Escape},
                             {"EscapeInTheFolderList", "Dir1", Qt::Key_Escape},
                             {"EscapeInTheNameBox", "Text2", Qt::Key_Escape},
                             {"EscapeOnTheButton", "Command1", Qt::Key_Escape},
                         }),
                         CaseName());

// Escape belongs to the panel's controls: with the focus in the editor, the panel must stay even
// though it is in view.
TEST_F(WindowKeyboardTest, EscapeInTheEditorLeavesThePanelShown)
{
    showPanel();
    text1()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_TRUE(panelShown());
}

TEST_F(WindowKeyboardTest, MenuShortcutsAreShownBesideUnchangedCaptions)
{
    struct Shortcut {
        const char* entry;
        const char* caption;
        QKeySequence keys;
    };
    const Shortcut shortcuts[] = {
        {"mnuouvrir", "Ouvrir", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuenr", "&Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuquitter", "&Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Shortcut& s : shortcuts) {
        EXPECT_EQ(entry(s.entry)->shortcut(), s.keys) << s.entry;
        // Compares the raw text, "&" included, so a caption changed to spell out its shortcut, or
        // one that lost its mnemonic letter, fails.
        EXPECT_EQ(entry(s.entry)->text(), QString::fromUtf8(s.caption)) << s.entry;
    }
    for (const char* name : {"mnucharg", "mnuenreg", "mnuabout"})
        EXPECT_TRUE(entry(name)->shortcut().isEmpty()) << name;
}

TEST_F(WindowKeyboardTest, CtrlOOpensAndCtrlQQuits)
{
    {
        // The driver ends with this block, before the window is closed by Ctrl+Q.
        ModalDriver driver;
        driver.then(ModalDriver::cancel());
        press(Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(driver.problems(), QString());
        ASSERT_EQ(driver.seen().size(), 1);
        EXPECT_EQ(driver.seen()[0].kind, QStringLiteral("QFileDialog"));
    }
    reactivate();
    press(Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The fixture still owns the window, so it can be asked for its visibility after it has
    // closed.
    EXPECT_FALSE(window->isVisible());
}

// The file exists from the start but is not loaded, so the first Ctrl+S must leave it alone and
// open nothing. After the load enables the entry, the same key writes the edited text.
TEST_F(WindowKeyboardTest, CtrlSSavesOnlyOnceSaveIsEnabled)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("avant"));
    ModalDriver driver;
    press(Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.seen().isEmpty());
    EXPECT_EQ(readBytes(document), securedBytes("avant"));

    driver.then(ModalDriver::chooseFile(document));
    entry("mnucharg")->trigger();
    ASSERT_EQ(driver.problems(), QString());
    ASSERT_TRUE(entry("mnuenr")->isEnabled());
    reactivate();
    text1()->setFocus();
    // Puts the typed words after the loaded ones wherever the cursor stood: "avant" and " et
    // après" give "avant et après".
    text1()->moveCursor(QTextCursor::End);
    typeAtFocus(QStringLiteral(" et après"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readBytes(document), securedBytes("avant et apr\xE8s"));
}

// Opens Fichier from the keyboard and presses a letter in it.
void pressInFileMenu(QMainWindow* window, Qt::Key letter)
{
    // Alt+F goes to the window, which finds the menu by its mnemonic. The letter goes to the menu
    // itself, because an open popup does not take over the focus widget that press() relies on.
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("mnufichier"));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "Fichier did not open";
    QTest::keyClick(menu, letter);
    // Delivers what the chosen entry left queued, so callers can check the result at once.
    QCoreApplication::processEvents();
}

// QMenu triggers an entry straight away when its letter fits only one enabled entry. With mnuenr
// disabled, E has a single match, so the panel appears and the menu closes.
TEST_F(WindowKeyboardTest, TheLetterEReachesEnregistrerSousWhileEnregistrerIsDisabled)
{
    ASSERT_FALSE(entry("mnuenr")->isEnabled());
    pressInFileMenu(window.get(), Qt::Key_E);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(control<QMenu>("mnufichier")->isVisible());
}

// With two enabled entries sharing E, QMenu only moves the highlight from one to the next and
// keeps the menu open; Return then triggers the highlighted one.
TEST_F(WindowKeyboardTest, TheLetterEMovesBetweenBothEntriesOnceEnregistrerIsEnabled)
{
    window->enableSave();
    pressInFileMenu(window.get(), Qt::Key_E);
    auto* menu = control<QMenu>("mnufichier");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), entry("mnuenr"));
    QTest::keyClick(menu, Qt::Key_E);
    EXPECT_EQ(menu->activeAction(), entry("mnuenreg"));
    QTest::keyClick(menu, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panelShown());
}

TEST_F(WindowKeyboardTest, TheOtherLettersStillWork)
{
    ModalDriver driver;
    driver.then(ModalDriver::cancel());
    pressInFileMenu(window.get(), Qt::Key_C);
    EXPECT_EQ(driver.problems(), QString());
    ASSERT_EQ(driver.seen().size(), 1);
    // The same caption as the dialog of mnucharg, which shows that C reached the load entry.
    EXPECT_EQ(driver.seen()[0].caption, QStringLiteral("Entregistrer Votre Texte"));
    // The file dialog took the activation away, and the second letter needs the window active
    // again.
    reactivate();
    pressInFileMenu(window.get(), Qt::Key_Q);
    EXPECT_FALSE(window->isVisible());
}

enum class Zoom {
    In,
    InOnTheKeypad,
    InWithEquals,
    Out,
    Reset,
    // Ctrl and the top row's 0 key of a French keyboard, which gives "à",
    // where the panel's name box has the focus too; and a "à" on another key.
    ResetByTheZeroKey,
    ResetByTheZeroKeyInThePanel,
    AgraveOnAnotherKey,
    WheelUp,
    WheelDown,
    WheelWithoutCtrl
};

// A sequence of steps and the net change in points it must leave. The steps run in order on one
// window, so later ones build on the size left by earlier ones.
struct ZoomCase {
    const char* name;
    std::vector<Zoom> steps;
    int pointsAfter; // change from the designed size
};

void PrintTo(const ZoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditorZoomTest : public WindowKeyboardTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    // The number X11 and Wayland give the key right of 9.
    static constexpr quint32 TopRowZeroKey = 19;

    // Ctrl and the key with this number, giving "à" as a French layout does,
    // delivered as the platform delivers it: the shortcut check first.
    static void pressAgrave(quint32 scanCode)
    {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr);
        const QString agrave = QStringLiteral("\u00E0");
        for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Agrave, Qt::ControlModifier, scanCode, 0xE0, 0x4, agrave);
            QApplication::sendEvent(target, &key);
        }
    }

    // Qt counts wheel angles in eighths of a degree: 120 is 15 degrees, one notch of a usual
    // mouse, and a positive value turns away from the user. The event goes to the viewport, which
    // receives the wheel in a scroll area.
    void turnWheel(int eighths, Qt::KeyboardModifiers modifiers) const
    {
        QWidget* viewport = text1()->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
};

TEST_P(EditorZoomTest, ChangesOnlyTheEditorsTextSize)
{
    // Two hundred lines overflow the view, so the wheel has something to scroll in the case
    // without Ctrl.
    window->setEditorText(QStringLiteral("ligne\n").repeated(200));
    const QFont designed = text1()->font();
    // Fonts of a panel control and of a label outside the editor, kept to prove that zooming does
    // not spread to them.
    const QFont others = control<QWidget>("Text2")->font();
    const QFont label = control<QWidget>("Label1")->font();
    const int scrolled = text1()->verticalScrollBar()->value();
    text1()->setFocus();
    for (Zoom step : GetParam().steps) {
        switch (step) {
        case Zoom::In:
            press(Qt::Key_Plus, Qt::ControlModifier);
            break;
        case Zoom::InOnTheKeypad:
            press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
            break;
        case Zoom::InWithEquals:
            press(Qt::Key_Equal, Qt::ControlModifier);
            break;
        case Zoom::Out:
            press(Qt::Key_Minus, Qt::ControlModifier);
            break;
        case Zoom::Reset:
            press(Qt::Key_0, Qt::ControlModifier);
            break;
        case Zoom::ResetByTheZeroKey:
            pressAgrave(TopRowZeroKey);
            break;
        case Zoom::ResetByTheZeroKeyInThePanel:
            entry("mnuenreg")->trigger();
            control<QWidget>("Text2")->setFocus();
            pressAgrave(TopRowZeroKey);
            // Gives the focus back so that any later step acts on the editor again.
            text1()->setFocus();
            break;
        case Zoom::AgraveOnAnotherKey:
            // Another key number with the same character and modifier: only the number differs
            // from the reset step.
            pressAgrave(TopRowZeroKey + 30);
            break;
        case Zoom::WheelUp:
            turnWheel(120, Qt::ControlModifier);
            break;
        case Zoom::WheelDown:
            turnWheel(-120, Qt::ControlModifier);
            break;
        case Zoom::WheelWithoutCtrl:
            turnWheel(-120, Qt::NoModifier);
            break;
        }
    }

    // A copy of the designed font with only the size changed, so the comparison also catches a
    // lost family, weight or style.
    QFont expected = designed;
    expected.setPointSize(designed.pointSize() + GetParam().pointsAfter);
    EXPECT_EQ(text1()->font(), expected) << text1()->font().toString().toStdString();
    // The document has its own default font, which must follow the widget's for the text to be
    // laid out at the new size.
    EXPECT_EQ(text1()->document()->defaultFont().pointSize(), expected.pointSize());
    EXPECT_EQ(control<QWidget>("Text2")->font(), others);
    EXPECT_EQ(control<QWidget>("Label1")->font(), label);
    // None of the keys may type its character, such as "+" or "à", into the text. Each "\n" comes
    // back as a paragraph separator, U+2029.
    EXPECT_EQ(window->editorText(), QStringLiteral("ligne\u2029").repeated(200));
    // Wrapped in std::string to compare the characters and not two pointers. A turn of -120
    // scrolls down, so the bar's value must have grown.
    if (GetParam().name == std::string("WheelWithoutCtrlScrolls")) {
        EXPECT_GT(text1()->verticalScrollBar()->value(), scrolled);
    }
}

// The changes add up: two steps in and one out give 1 + 1 - 1 = 1. A reset returns to 0 from
// either side. Ten steps out end at -4 and not -10, because the lower limit is reached after four
// and the other six change nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, EditorZoomTest,
    ::testing::ValuesIn(std::vector<ZoomCase>{
        {"CtrlPlus", {Zoom::In}, 1},
        {"CtrlPlusOnTheKeypad", {Zoom::InOnTheKeypad}, 1},
        {"CtrlEquals", {Zoom::InWithEquals}, 1},
        {"CtrlPlusTwiceThenMinus", {Zoom::In, Zoom::In, Zoom::Out}, 1},
        {"CtrlMinus", {Zoom::Out}, -1},
        {"CtrlZeroBringsItBack", {Zoom::In, Zoom::In, Zoom::In, Zoom::Reset}, 0},
        {"CtrlZeroAfterMinus", {Zoom::Out, Zoom::Reset}, 0},
        {"TheZeroKeyOfAFrenchKeyboard", {Zoom::In, Zoom::In, Zoom::ResetByTheZeroKey}, 0},
        {"TheZeroKeyInThePanel", {Zoom::Out, Zoom::ResetByTheZeroKeyInThePanel}, 0},
        {"AgraveOnAnotherKeyIsNoZero", {Zoom::In, Zoom::AgraveOnAnotherKey}, 1},
        {"NeverBelowFourPoints", std::vector<Zoom>(10, Zoom::Out), -4},
        {"CtrlWheelUp", {Zoom::WheelUp, Zoom::WheelUp}, 2},
        {"CtrlWheelDown", {Zoom::WheelDown}, -1},
        {"WheelWithoutCtrlScrolls", {Zoom::WheelWithoutCtrl}, 0},
    }),
    CaseName());

} // namespace
