// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "ModalDriver.h"
#include "PasswordStore.h"
#include "WindowFixture.h"

namespace {

using Button = QMessageBox::StandardButton;

// A user's whole round: types a text, saves it through the panel under a new
// password, loads it back in a later run (a wrong password first), then changes
// the password. Every dialog is the real Qt one, answered as a user would.
class ProtectedDocumentFlowTest : public WindowFixture {
protected:
    // Shows the panel, opens `directory` in Dir1, types `name` and presses Enregistrer.
    void saveThroughPanel(const QString& directory, const QString& name)
    {
        // The panel must be shown, and its events handled, before its controls can be clicked.
        entry("mnuenreg")->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(inSight(control<QWidget>("Command1")));
        // The list is first put on the parent, so that `directory` is an item of it that can be
        // clicked: for /x/documents it is set to /x.
        ASSERT_TRUE(dir1()->setPath(QFileInfo(directory).path()));
        QTreeWidgetItem* target = directoryItem(directory);
        ASSERT_NE(target, nullptr);
        clickDirectory(target, true);
        // Checked before the name is typed, since a save from another directory would write the
        // file elsewhere.
        ASSERT_EQ(window->directoryPath(), directory);
        QTest::mouseClick(text2(), Qt::LeftButton);
        ModalDriver::typeText(text2(), name);
        // The save and its dialogs run from this click, so the caller must have queued its answers
        // in a ModalDriver beforehand.
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
    }

    void expectCaptionsAndMasking(const ModalDriver& driver)
    {
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_TRUE(driver.finished());
        // Holds for message boxes and password prompts alike. The file dialog is passed over, as
        // its caption is not the program's name.
        for (const ModalDriver::Seen& seen : driver.seen()) {
            if (seen.kind == QStringLiteral("QFileDialog"))
                continue;
            EXPECT_EQ(seen.caption, QStringLiteral("Clorvane")) << seen.text.toStdString();
            if (seen.kind == QStringLiteral("QInputDialog")) {
                EXPECT_TRUE(seen.masked) << seen.text.toStdString();
                // A prompt starts empty even when it is shown again after a wrong password.
                EXPECT_EQ(seen.initialText, QString());
            }
        }
    }
};

TEST_F(ProtectedDocumentFlowTest, SaveWithAPasswordLoadItBackAndChangeIt)
{
    const QString documents = makeDir(QStringLiteral("documents"));
    const QString document = documents + QStringLiteral("/coffre.sec");
    const QString typed = QStringLiteral("Cher ami,\nle code est 4711 — à bientôt, €");
    const QString firstPassword = QStringLiteral("Sésame ouvre-toi");
    const QString secondPassword = QStringLiteral("nouveau-2");

    auto* editor = control<QPlainTextEdit>("Text1");
    editor->setFocus();
    ModalDriver::typeText(editor, typed);
    ASSERT_EQ(editorTextWithNewlines(), typed);

    {
        ModalDriver driver;
        // Yes to having a password, then the new password and its confirmation.
        driver.then(ModalDriver::click(Button::Yes))
            .then(ModalDriver::type(firstPassword))
            .then(ModalDriver::type(firstPassword));
        // The name is typed without an extension, and the file is expected as coffre.sec.
        saveThroughPanel(documents, QStringLiteral("coffre"));
        expectCaptionsAndMasking(driver);
        EXPECT_EQ(
            driver.texts(),
            (QStringList{QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"),
                         QStringLiteral("Veuillez entrer la nouvelle mot de passe?"),
                         QStringLiteral("Veuillez confirmer le nouveau mot de passe :")}));
    }
    const QByteArray documentText = DocumentCodePage::fromEditorText(typed);
    // The line end becomes CR LF, and the dash, à, ô and € become one byte each, 97, E0, F4 and
    // 80, as in Windows-1252. Latin-1 has neither the dash nor the €, so this text tells the two
    // apart.
    ASSERT_EQ(documentText, QByteArray("Cher ami,\r\nle code est 4711 \x97 \xE0 bient\xF4t, \x80"));
    EXPECT_EQ(readBytes(document), securedBytes(documentText));
    EXPECT_EQ(window->title(), document);
    EXPECT_TRUE(outOfSight(control<QWidget>("Command1")));
    // A second store over the same file reads what the window wrote. It gives a verifier to check
    // a password against, and the next lines show that a change of case in one letter is refused.
    PasswordStore store(temp.storePath());
    PasswordStore::Value entryValue = store.read(document);
    ASSERT_TRUE(entryValue.ok);
    EXPECT_TRUE(PasswordStore::verify(firstPassword, entryValue.verifier));
    EXPECT_FALSE(PasswordStore::verify(QStringLiteral("sésame ouvre-toi"), entryValue.verifier));

    // A later run: a new window over the same store.
    window.reset();
    // The first window is destroyed by now, so `editor` points to a dead widget until it is looked
    // up again below.
    openWindow();
    {
        QString titleDuringPrompt;
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document))
            .then(ModalDriver::click(Button::Ok))
            .then([&](QWidget* prompt) {
                // Read from inside the step, while the first prompt is still open: the document's
                // path is in the title before the password is accepted.
                titleDuringPrompt = window->title();
                ModalDriver::type(QStringLiteral("pas le bon"))(prompt);
            })
            .then(ModalDriver::type(firstPassword));
        entry("mnucharg")->trigger();
        expectCaptionsAndMasking(driver);
        // The file dialog's text is left out. The prompt comes twice, once for the wrong password
        // and once for the right one.
        EXPECT_EQ(driver.texts().mid(1),
                  (QStringList{QStringLiteral("ce document contient déja un mot de passe, Veuillez "
                                              "la sasir pour y acceder"),
                               QStringLiteral("Veuillez taper votre mot de passe :"),
                               QStringLiteral("Veuillez taper votre mot de passe :")}));
        EXPECT_EQ(driver.seen()[1].icon, QMessageBox::Information);
        EXPECT_EQ(titleDuringPrompt, document);
    }
    EXPECT_EQ(window->title(), document);
    // Charger gives back the text as it was typed, with LF line ends and the characters outside
    // Latin-1, and leaves mnuenr enabled.
    EXPECT_EQ(editorTextWithNewlines(), typed);
    EXPECT_TRUE(entry("mnuenr")->isEnabled());

    editor = control<QPlainTextEdit>("Text1");
    // The cursor goes to the end first, so that the new line is added after the loaded text.
    editor->moveCursor(QTextCursor::End);
    editor->setFocus();
    ModalDriver::typeText(editor, QStringLiteral("\nP.S. relu"));
    {
        ModalDriver driver;
        // Yes to a password and Yes to changing it, then the old one, wrong and right. The new one
        // is confirmed with a slip, the message is closed, and both are given again.
        driver.then(ModalDriver::click(Button::Yes))
            .then(ModalDriver::click(Button::Yes))
            .then(ModalDriver::type(secondPassword)) // not the old one
            .then(ModalDriver::type(firstPassword))
            .then(ModalDriver::type(secondPassword))
            .then(ModalDriver::type(QStringLiteral("nouveau-3"))) // a slip
            .then(ModalDriver::click(Button::Ok))
            .then(ModalDriver::type(secondPassword))
            .then(ModalDriver::type(secondPassword));
        // Typed with its extension this time, the name leads to the same file and not to
        // coffre.sec.sec.
        saveThroughPanel(documents, QStringLiteral("coffre.sec"));
        expectCaptionsAndMasking(driver);
        // Nine texts for nine answers. A wrong old password repeats its own question alone, while
        // a failed confirmation goes back to the new password and does not ask for the old one
        // again.
        EXPECT_EQ(
            driver.texts(),
            (QStringList{
                QStringLiteral("voulez vous mettre un mot de passe pour ce fichier?"),
                QStringLiteral("Ce fichier contient déja un mot de passe, voulez vous la changer?"),
                QStringLiteral("Veuillez entrer l'encien mot de passe ?"),
                QStringLiteral("Veuillez entrer l'encien mot de passe ?"),
                QStringLiteral("Veuillez entrer la nouvelle mot de passe?"),
                QStringLiteral("Veuillez confirmer le nouveau mot de passe :"),
                QStringLiteral("Les mots de passe ne correspondent pas."),
                QStringLiteral("Veuillez entrer la nouvelle mot de passe?"),
                QStringLiteral("Veuillez confirmer le nouveau mot de passe :"),
            }));
    }
    // The added line end is written as CR LF too, though the text was typed with a lone LF.
    EXPECT_EQ(readBytes(document), securedBytes(documentText + "\r\nP.S. relu"));
    EXPECT_EQ(window->title(), document);
    // Read again, because the value from the first save still holds the old verifier. The change
    // must replace it: the second password passes and the first no longer does.
    entryValue = store.read(document);
    ASSERT_TRUE(entryValue.ok);
    EXPECT_TRUE(PasswordStore::verify(secondPassword, entryValue.verifier));
    EXPECT_FALSE(PasswordStore::verify(firstPassword, entryValue.verifier));
}

} // namespace
