// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ModalDriver.h"
#include "PasswordStore.h"
#include "WindowFixture.h"

#include <QAbstractButton>

#include <functional>

// Every question the window asks, put to it in the real window with Qt's own
// message boxes, answered once with Enter and once with Escape as a user who
// presses them out of habit would: the key goes to the button that has the
// keyboard. A question whose Oui writes over something or lets it go answers
// Non to both; after either key nothing is written, and nothing lost.
namespace {

using Button = QMessageBox::StandardButton;

class QuestionDefaultsTest;

struct QuestionCase {
    const char* name;
    // Brings the window to just before the question.
    std::function<void(QuestionDefaultsTest&)> prepare;
    // What asks it, and the buttons clicked at the questions it asks first.
    std::function<void(QuestionDefaultsTest&)> ask;
    QList<Button> before;
    QString question; // the start of its text
    Button enter;
    Button escape;
    // After the answer, for each key: whatever comes next is cancelled, and
    // what was on disk and in the window is still there.
    std::function<void(QuestionDefaultsTest&)> unchanged;
};

void PrintTo(const QuestionCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuestionDefaultsTest : public WindowFixture,
                             public ::testing::WithParamInterface<QuestionCase> {
public:
    using WindowFixture::control;
    using WindowFixture::editorTextWithNewlines;
    using WindowFixture::entry;
    using WindowFixture::inSight;
    using WindowFixture::temp;
    using WindowFixture::window;

    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }

    // Types at the end of the editor, as a user does, so that the text has
    // edits that were not saved.
    void type(const QString& text) const
    {
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        ModalDriver::typeText(editor(), text);
    }

    // A secured document loaded as Charger loads it, with no password.
    void loadDocument(const QByteArray& documentText)
    {
        writeBytes(secured(), securedBytes(documentText));
        window->openFile(secured());
        ASSERT_EQ(window->title(), secured());
    }

    // The panel shown, over a folder of the test's own, with a name typed.
    void preparePanel()
    {
        entry("mnuenreg")->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dir1()->setPath(makeDir(QStringLiteral("dossier"))));
        dir1()->clearSelection();
        ASSERT_EQ(window->directoryPath(), folder());
        text2()->setText(QStringLiteral("lettre"));
    }
    void pressSave() const { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }

    QString secured() const { return path(QStringLiteral("lettre.sec")); }
    QString plain() const { return path(QStringLiteral("notes.txt")); }
    QString folder() const { return path(QStringLiteral("dossier")); }
    QStringList panelFiles() const { return filesIn(folder()); }
};

const QByteArray PlainBytes = "courses : pain, lait\r\n";
const QByteArray SecuredText = "Ch\xE8re amie,";

// The prompt that follows an Oui is cancelled, so that nothing is written.
void cancelNextPrompt(ModalDriver& driver)
{
    driver.then(ModalDriver::cancel());
}

TEST_P(QuestionDefaultsTest, EnterAndEscapeAnswerTheOneThatLosesNothing)
{
    const QuestionCase& c = GetParam();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        window.reset();
        openWindow();
        c.prepare(*this);
        if (HasFatalFailure())
            return;

        Button answered = Button::NoButton;
        Button offered = Button::NoButton;
        ModalDriver driver;
        for (const Button button : c.before)
            driver.then(ModalDriver::click(button));
        driver.then([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return ModalDriver::cancel()(dialog);
            offered =
                box->defaultButton() ? box->standardButton(box->defaultButton()) : Button::NoButton;
            QObject::connect(box, &QMessageBox::buttonClicked, box,
                             [&, box](QAbstractButton* b) { answered = box->standardButton(b); });
            // Where the keyboard is: a key goes to the button that has the focus.
            QWidget* focused = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focused, key);
        });
        const Button expected = key == Qt::Key_Return ? c.enter : c.escape;
        if (expected == Button::Yes)
            cancelNextPrompt(driver);
        c.ask(*this);
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.finished(); }));
        QTest::qWait(20);

        EXPECT_EQ(driver.problems(), QString());
        ASSERT_GT(driver.seen().size(), c.before.size());
        const ModalDriver::Seen& seen = driver.seen().at(c.before.size());
        EXPECT_TRUE(seen.text.contains(c.question)) << seen.text.toStdString();
        EXPECT_EQ(seen.caption, QStringLiteral("Clorvane"));
        if (key == Qt::Key_Return) {
            EXPECT_EQ(offered, c.enter) << "the default button";
        }
        EXPECT_EQ(answered, expected);
        c.unchanged(*this);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryQuestion, QuestionDefaultsTest,
    ::testing::Values(
        // Charger a .sec, Ouvrir a plain file, type, Enregistrer: a habit's
        // Enter must not leave the plain file scrambled.
        QuestionCase{"ScramblePlainFile",
                     [](QuestionDefaultsTest& t) {
                         t.loadDocument(SecuredText);
                         writeBytes(t.plain(), PlainBytes);
                         t.window->openFile(t.plain());
                         t.type(QStringLiteral("beurre"));
                     },
                     [](QuestionDefaultsTest& t) { t.entry("mnuenr")->trigger(); },
                     {},
                     QStringLiteral("» a été ouvert comme un fichier texte ordinaire."),
                     Button::No,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(readBytes(t.plain()), PlainBytes);
                         EXPECT_TRUE(t.editorTextWithNewlines().endsWith(u"beurre"));
                     }},
        // Ω, 中 and 😀 would be written as "?".
        QuestionCase{"UnkeptCharactersAtEnregistrer",
                     [](QuestionDefaultsTest& t) {
                         t.loadDocument(SecuredText);
                         t.type(QStringLiteral(" \u03A9 \u4E2D "));
                         // A key carries one character of the BMP: the emoji is pasted.
                         t.editor()->insertPlainText(QStringLiteral("\U0001F600"));
                     },
                     [](QuestionDefaultsTest& t) { t.entry("mnuenr")->trigger(); },
                     {},
                     QStringLiteral("Le texte contient 3 caractères"),
                     Button::No,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(readBytes(t.secured()), securedBytes(SecuredText));
                         EXPECT_TRUE(t.window->editorText().endsWith(u"\U0001F600"));
                     }},
        QuestionCase{"UnkeptCharactersAtThePanel",
                     [](QuestionDefaultsTest& t) {
                         t.type(QStringLiteral("\u03A9"));
                         t.preparePanel();
                     },
                     [](QuestionDefaultsTest& t) { t.pressSave(); },
                     {},
                     QStringLiteral("Le texte contient un caractère"),
                     Button::No,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(t.panelFiles(), QStringList());
                         EXPECT_TRUE(t.inSight(t.control<QWidget>("Command1")))
                             << "the panel stays, to go back to the text";
                     }},
        // Oui only leads to the password prompts, where the user can still go
        // back; it writes nothing of itself. Escape is Annuler.
        QuestionCase{"AskPutPassword",
                     [](QuestionDefaultsTest& t) {
                         t.type(QStringLiteral("brouillon"));
                         t.preparePanel();
                     },
                     [](QuestionDefaultsTest& t) { t.pressSave(); },
                     {},
                     QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"),
                     Button::Yes,
                     Button::Cancel,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(t.panelFiles(), QStringList());
                         EXPECT_EQ(t.window->title(), QStringLiteral("Clorvane"));
                     }},
        // Oui leads to the old password, which must be given.
        QuestionCase{"AskChangePassword",
                     [](QuestionDefaultsTest& t) {
                         writeBytes(t.secured(), securedBytes(SecuredText));
                         ASSERT_TRUE(PasswordStore(t.temp.storePath())
                                         .write(t.secured(), QStringLiteral("Sésame"))
                                         .ok);
                         ModalDriver unlock;
                         unlock.then(ModalDriver::click(Button::Ok))
                             .then(ModalDriver::type(QStringLiteral("Sésame")));
                         t.window->openFile(t.secured());
                         ASSERT_EQ(unlock.problems(), QString());
                         t.preparePanel();
                     },
                     [](QuestionDefaultsTest& t) { t.pressSave(); },
                     {Button::Yes},
                     QStringLiteral("Ce fichier contient déja un mot de passe"),
                     Button::Yes,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(t.panelFiles(), QStringList());
                         const PasswordStore::Value kept =
                             PasswordStore(t.temp.storePath()).read(t.secured());
                         ASSERT_TRUE(kept.ok);
                         EXPECT_TRUE(
                             PasswordStore::verify(QStringLiteral("Sésame"), kept.verifier));
                     }},
        QuestionCase{"QuitWithUnsavedEdits",
                     [](QuestionDefaultsTest& t) { t.type(QStringLiteral("brouillon")); },
                     [](QuestionDefaultsTest& t) { t.entry("mnuquitter")->trigger(); },
                     {},
                     QStringLiteral("Le texte a des modifications qui n'ont pas été enregistrées."),
                     Button::No,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_TRUE(t.window->isVisible());
                         EXPECT_EQ(t.editor()->toPlainText(), QStringLiteral("brouillon"));
                     }},
        // A drop would replace the text, and no undo brings it back.
        QuestionCase{"DropOverUnsavedEdits",
                     [](QuestionDefaultsTest& t) {
                         writeBytes(t.plain(), PlainBytes);
                         t.type(QStringLiteral("brouillon"));
                     },
                     [](QuestionDefaultsTest& t) {
                         t.window->openDropped({QUrl::fromLocalFile(t.plain())});
                     },
                     {},
                     QStringLiteral("Le texte a des modifications qui n'ont pas été enregistrées."),
                     Button::No,
                     Button::No,
                     [](QuestionDefaultsTest& t) {
                         EXPECT_EQ(t.editor()->toPlainText(), QStringLiteral("brouillon"));
                         EXPECT_EQ(t.window->title(), QStringLiteral("Clorvane"));
                     }}),
    CaseName());

} // namespace
