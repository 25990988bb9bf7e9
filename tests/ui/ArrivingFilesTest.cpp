// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "ModalDriver.h"
#include "PasswordStore.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <functional>

// Files that reach the real window from outside its menus: dropped from a file
// manager on any of its parts, or named on the command line. A ".sec" goes
// through Charger, any other file through Ouvrir, and neither is ever typed
// into a text box as its address.
namespace {

using Button = QMessageBox::StandardButton;

// Sends files to the real window as drag events or through openFile(), then compares its title,
// texts and save entry with what should follow. Each test writes its files under the fixture's
// temporary folder, and a test of a protected document also records the password in the store
// there before the file arrives. Any ModalDriver has to be set up before the arrival, because a
// box may open while the call is still running. After a drop the tests wait for a title, a text or
// the driver's last step instead of taking the work as done when the event returns.
QList<QUrl> localFiles(const QStringList& paths)
{
    QList<QUrl> addresses;
    for (const QString& path : paths)
        addresses.append(QUrl::fromLocalFile(path));
    return addresses;
}

class ArrivingFilesTest : public WindowFixture {
protected:
    void SetUp() override
    {
        // The base class goes first: the two lines below already reach into the window's controls.
        WindowFixture::SetUp();
        // Text set by code does not count as an unsaved edit, so a drop over this draft is loaded
        // without a question. A test that wants the question has to type into the editor.
        editor()->setPlainText(QStringLiteral("brouillon"));
        text2()->setText(QStringLiteral("nom"));
    }

    QPlainTextEdit* editor() const { return control<QPlainTextEdit>("Text1"); }

    // A drag as a file manager sends it, offering a move as well as a copy, and
    // dropped on `target`. Returns the action the window took.
    static Qt::DropAction drop(QWidget* target, QMimeData& data)
    {
        const QPointF at = QRectF(target->rect()).center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        // Enter, move and drop go out in the order of a real drag. The order matters, since Qt
        // sends the later two to the widget that accepted the enter event.
        QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // An ignored drop event still carries a proposed action, so its acceptance is looked at
        // first; a refusal is returned as IgnoreAction.
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    static Qt::DropAction drop(QWidget* target, const QList<QUrl>& addresses)
    {
        // The data lives only until this call returns. Whatever the window does later has to work
        // from what it took out during the drop event.
        QMimeData data;
        data.setUrls(addresses);
        return drop(target, data);
    }

    // The window as the user sees it, to show that a refused file changed nothing.
    QStringList shown() const
    {
        // The save entry's state is put into words so that one list comparison covers it along
        // with the title and both texts.
        return {window->title(), editor()->toPlainText(), text2()->text(),
                entry("mnuenr")->isEnabled() ? QStringLiteral("Enregistrer actif")
                                             : QStringLiteral("Enregistrer inactif")};
    }
};

// Repeats one drop on the editor's viewport, the window itself and the one-line text box, which
// would otherwise be likely to take the address as typed text.
TEST_F(ArrivingFilesTest, ADroppedSecuredDocumentIsLoadedWhereverItLands)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    // The byte E8 is è in Windows-1252, the encoding of a secured document, so the editor has to
    // show "Chère".
    writeBytes(document, securedBytes("Ch\xE8re amie,"));
    const QList<QWidget*> targets = {editor()->viewport(), window.get(), text2()};
    for (QWidget* target : targets) {
        // Without this reset the title would still be the document's path from the round before,
        // and the wait below would end before the new drop had done anything.
        window->setTitle(QStringLiteral("Clorvane"));
        editor()->setPlainText(QStringLiteral("brouillon"));
        SCOPED_TRACE(target->objectName().toStdString());
        EXPECT_EQ(drop(target, localFiles({document})), Qt::CopyAction)
            << "a drop taken as a move lets the file manager delete the file";
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->title() == document; }));
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Chère amie,"));
        EXPECT_TRUE(entry("mnuenr")->isEnabled());
        // The text box keeps its text even when it is the drop's target: the path was not typed
        // into it.
        EXPECT_EQ(text2()->text(), QStringLiteral("nom"));
    }
}

TEST_F(ArrivingFilesTest, ADroppedDocumentWithAPasswordAsksForItBeforeItIsShown)
{
    // The ending is in capitals here, so this also shows that ".SEC" is treated like ".sec".
    const QString document = path(QStringLiteral("coffre.SEC"));
    writeBytes(document, securedBytes("Le code est 4711"));
    // The password is recorded under the document's full path, the same one the drop delivers; the
    // window finds it by that path.
    ASSERT_TRUE(PasswordStore(temp.storePath()).write(document, QStringLiteral("Sésame")).ok);

    ModalDriver driver;
    QString shownDuringPrompt;
    // Two steps: OK on the notice, then the password prompt. The second step reads the editor
    // while the prompt is still open, then builds a typing step and runs it at once on the same
    // dialog.
    driver.then(ModalDriver::click(Button::Ok)).then([&](QWidget* prompt) {
        shownDuringPrompt = editor()->toPlainText();
        ModalDriver::type(QStringLiteral("Sésame"))(prompt);
    });
    drop(editor()->viewport(), localFiles({document}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.finished(); }));
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(driver.texts(),
              (QStringList{QStringLiteral("ce document contient déja un mot de passe, Veuillez "
                                          "la sasir pour y acceder"),
                           QStringLiteral("Veuillez taper votre mot de passe :")}));
    // This was read before the password was typed: the old draft was still showing, so nothing of
    // the document appeared early.
    EXPECT_EQ(shownDuringPrompt, QStringLiteral("brouillon"));
    EXPECT_EQ(window->title(), document);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Le code est 4711"));
}

TEST_F(ArrivingFilesTest, ADroppedPlainFileIsOpenedAsItIs)
{
    // Any name but ".sec", whatever the Ouvrir dialog would have offered.
    const QString plain = path(QStringLiteral("notes.md"));
    // The bytes are written without securedBytes(), so the editor has to show them as they stand,
    // with the CR LF read as one line break.
    writeBytes(plain, "# Courses\r\npain");
    drop(editor()->viewport(), localFiles({plain}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->title() == plain; }));
    EXPECT_EQ(editorTextWithNewlines(), QStringLiteral("# Courses\npain"));
    // Saving stays off after a plain file, whereas a loaded secured document turns it on.
    EXPECT_FALSE(entry("mnuenr")->isEnabled());
}

TEST_F(ArrivingFilesTest, SeveralFilesOrAnAddressElsewhereAreRefusedAndChangeNothing)
{
    const QString one = path(QStringLiteral("a.txt"));
    const QString two = path(QStringLiteral("b.sec"));
    writeBytes(one, "un");
    writeBytes(two, securedBytes("deux"));
    // Each case pairs the dropped addresses with the exact warning. The last one puts another host
    // before the path of a file that does exist here, so a window that looked only at the path
    // would open it.
    const struct {
        QList<QUrl> addresses;
        QString message;
    } cases[] = {
        {localFiles({one, two}), QStringLiteral("2 fichiers ont été déposés, mais un seul peut "
                                                "être ouvert à la fois.\n\nRien n'a été ouvert ; "
                                                "déposez-les un par un.")},
        {{QUrl(QStringLiteral("https://example.org/notes.txt"))},
         QStringLiteral("« https://example.org/notes.txt » n'est pas un fichier de cet "
                        "ordinateur : il ne peut pas être ouvert.\n\nRien n'a été ouvert.")},
        // A file of another computer, however like a path of this one.
        {{QUrl(QStringLiteral("file://serveur.example.org") + one)},
         QStringLiteral("« file://serveur.example.org%1 » n'est pas un fichier de cet "
                        "ordinateur : il ne peut pas être ouvert.\n\nRien n'a été ouvert.")
             .arg(one)},
    };
    // Taken once, before the first case, so that a change left by one case also fails the ones
    // after it.
    const QStringList before = shown();
    for (const auto& c : cases) {
        ModalDriver driver;
        driver.then(ModalDriver::click(Button::Ok));
        drop(editor()->viewport(), c.addresses);
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.finished(); }));
        // The driver is finished once its only step has run. The extra wait gives a late load or a
        // second box time to show up before the checks that nothing happened.
        QTest::qWait(50);
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(driver.texts(), QStringList{c.message});
        // Stops the test here if no box was recorded, because the next line reads the first entry.
        ASSERT_EQ(driver.seen().size(), 1);
        EXPECT_EQ(driver.seen()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(ArrivingFilesTest, AFileAddressNamingThisComputerIsOneOfItsFiles)
{
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("Ch\xE8re amie,"));
    // The name localhost and the machine's own name, each in two spellings: letter case in a host
    // name must not matter.
    const QString hosts[] = {QStringLiteral("localhost"), QStringLiteral("LocalHost"),
                             QSysInfo::machineHostName(), QSysInfo::machineHostName().toUpper()};
    for (const QString& host : hosts) {
        SCOPED_TRACE(host.toStdString());
        window->setTitle(QStringLiteral("Clorvane"));
        // An address made from a local path has no host, so each name is put in afterwards and the
        // path stays the same.
        QUrl address = QUrl::fromLocalFile(document);
        address.setHost(host);
        ModalDriver driver; // any message is a failure
        drop(editor()->viewport(), {address});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->title() == document; }));
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Chère amie,"));
    }
}

// Drops the same file twice over typed text, answering Non and then Oui, and a third time when
// nothing is unsaved.
TEST_F(ArrivingFilesTest, ADropOverUnsavedEditsAsksFirstAndNonKeepsThem)
{
    const QString plain = path(QStringLiteral("notes.txt"));
    writeBytes(plain, "pain");
    // The cursor goes to the end first, so the typed words make "brouillon et beurre".
    editor()->moveCursor(QTextCursor::End);
    // Typing with key events is what makes the text count as modified.
    ModalDriver::typeText(editor(), QStringLiteral(" et beurre"));
    const QStringList before = shown();
    const QString question =
        QStringLiteral("Le texte a des modifications qui n'ont pas été enregistrées.\n\n"
                       "Ouvrir « %1 » à sa place, sans les enregistrer ?")
            .arg(plain);
    // Non has to come first: it leaves the edits in place, so the second drop asks the same
    // question again. After Oui there would be nothing left to ask about.
    for (const Button answer : {Button::No, Button::Yes}) {
        ModalDriver driver;
        driver.then(ModalDriver::click(answer));
        drop(editor()->viewport(), localFiles({plain}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.finished(); }));
        QTest::qWait(50);
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(driver.texts(), QStringList{question});
        ASSERT_EQ(driver.seen().size(), 1);
        EXPECT_EQ(driver.seen()[0].icon, QMessageBox::Question);
        // Only Non leaves the window as it was; the result of Oui is checked after the loop.
        if (answer == Button::No) {
            EXPECT_EQ(shown(), before);
        }
    }
    EXPECT_EQ(window->title(), plain);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("pain"));
    // Once the file is shown there is nothing unsaved: the next drop asks nothing.
    writeBytes(plain, "lait");
    ModalDriver driver;
    drop(editor()->viewport(), localFiles({plain}));
    // The title already names this file, so waiting for it would prove nothing. The file's new
    // content "lait" shows that the third drop was really read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor()->toPlainText() == QStringLiteral("lait"); }));
    EXPECT_EQ(driver.problems(), QString());
}

TEST_F(ArrivingFilesTest, ADraggedTextIsStillTypedIn)
{
    QMimeData data;
    // Only text and no address, so this drop is the editor's own business and not a file to open.
    data.setText(QStringLiteral(" et plus"));
    editor()->moveCursor(QTextCursor::End);
    drop(editor()->viewport(), data);
    QTest::qWait(50);
    // Looks for the text anywhere, because a drop inserts at the point where it lands and not
    // necessarily at the cursor.
    EXPECT_TRUE(editor()->toPlainText().contains(QStringLiteral(" et plus")))
        << editor()->toPlainText().toStdString();
    EXPECT_EQ(window->title(), QStringLiteral("Clorvane"));
}

TEST_F(ArrivingFilesTest, TheCommandLinesFileIsLoadedAsADropWouldBe)
{
    // Named relative to the folder the program was started in.
    const QString document = path(QStringLiteral("lettre.sec"));
    writeBytes(document, securedBytes("Ch\xE8re amie,"));
    // The start folder is passed in as an argument, so the test need not change the process's
    // working folder: "lettre.sec" becomes its full path under the temporary folder.
    const CommandLine::Request request =
        CommandLine::parse(QStringLiteral("clorvane"), {QStringLiteral("lettre.sec")}, temp.path());
    ASSERT_EQ(request.action, CommandLine::Request::Action::ShowWindow);
    window->openFile(request.file);
    // Checked without a wait: for a document with no password, openFile() has finished loading
    // when it returns.
    EXPECT_EQ(window->title(), document);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Chère amie,"));
    EXPECT_TRUE(entry("mnuenr")->isEnabled());
}

// The path as typed or as a file manager spells it names the document the
// password was recorded for: the window asks for it before the text shows.
TEST_F(ArrivingFilesTest, ASpellingOfAProtectedPathAsksForItsPassword)
{
    const QString folder = makeDir(QStringLiteral("dossier/sous"));
    const QString document = path(QStringLiteral("dossier/coffre.sec"));
    writeBytes(document, securedBytes("Le code est 4711"));
    // The password is stored under the clean path only. An arrival that kept its dots or doubled
    // slashes would look up another key and show the text without asking.
    ASSERT_TRUE(PasswordStore(temp.storePath()).write(document, QStringLiteral("Sésame")).ok);
    // Three spellings of one file. From dossier/sous, "./../coffre.sec" climbs one level to
    // dossier/coffre.sec; from dossier, "sous//..//coffre.sec" goes down and back up to the same
    // place.
    const std::function<void()> arrivals[] = {
        [&] {
            window->openFile(CommandLine::parse(QStringLiteral("clorvane"),
                                                {QStringLiteral("./../coffre.sec")}, folder)
                                 .file);
        },
        [&] {
            window->openFile(CommandLine::parse(QStringLiteral("clorvane"),
                                                {QStringLiteral("sous//..//coffre.sec")},
                                                path(QStringLiteral("dossier")))
                                 .file);
        },
        [&] {
            // The address is put together as text so that its dots and doubled slash reach the
            // window as they are.
            drop(editor()->viewport(),
                 {QUrl(QStringLiteral("file://") + folder + QStringLiteral("/.././/coffre.sec"))});
        },
    };
    for (const auto& arrive : arrivals) {
        window->setTitle(QStringLiteral("Clorvane"));
        editor()->setPlainText(QStringLiteral("brouillon"));
        QString shownDuringPrompt;
        ModalDriver driver;
        driver.then(ModalDriver::click(Button::Ok)).then([&](QWidget* prompt) {
            shownDuringPrompt = editor()->toPlainText();
            ModalDriver::type(QStringLiteral("Sésame"))(prompt);
        });
        // The driver already holds its steps here: openFile() can show the prompt and wait for the
        // answer before it returns.
        arrive();
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver.finished(); }));
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_EQ(shownDuringPrompt, QStringLiteral("brouillon"));
        // The title shows the clean path, not the spelling that arrived.
        EXPECT_EQ(window->title(), document);
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Le code est 4711"));
    }
}

} // namespace
