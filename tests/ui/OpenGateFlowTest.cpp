// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentCodePage.h"
#include "ModalDriver.h"
#include "PasswordStore.h"
#include "WindowFixture.h"

// Ouvrir in the real window, with every dialog the real Qt one: a file that
// has a password entry asks for it as Charger does, with the same texts, icon
// and masking, before its bytes are shown; Annuler leaves the window as it was.
namespace {

using Button = QMessageBox::StandardButton;

// One protected file is opened twice through mnuouvrir, first with a wrong password and then
// Annuler, next with the right password. Each round queues its answers in a ModalDriver before
// trigger(), because the checks right after trigger() expect the dialogs to be over. The first
// round must leave the title and the draft as they were, and the second must show the file.
class OpenGateFlowTest : public WindowFixture {};

TEST_F(OpenGateFlowTest, OpenOfAProtectedFileAsksForItsPasswordFirst)
{
    const QString document = path(QStringLiteral("coffre.sec"));
    const QByteArray onDisk = securedBytes("Le code est 4711");
    writeBytes(document, onDisk);
    // The entry is written under the same path string that the file dialog is answered with, which
    // ties the prompt to this file.
    PasswordStore store(temp.storePath());
    ASSERT_TRUE(store.write(document, QStringLiteral("Sésame")).ok);
    auto* editor = control<QPlainTextEdit>("Text1");
    editor->setPlainText(QStringLiteral("brouillon"));

    {
        QString titleDuringPrompt;
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document))
            .then(ModalDriver::click(Button::Ok))
            .then([&](QWidget* prompt) {
                // The title has to be read while the prompt is up: it shows the document's path
                // then, and is back to Clorvane once the prompt is cancelled.
                titleDuringPrompt = window->title();
                ModalDriver::type(QStringLiteral("pas le bon"))(prompt);
            })
            .then(ModalDriver::cancel());
        entry("mnuouvrir")->trigger();
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_TRUE(driver.finished());
        // mid(1) drops the file dialog's text. Three remain for four dialogs seen: the notice at
        // index 1, then the same prompt at 2 and 3, since the wrong password brings it back.
        EXPECT_EQ(driver.texts().mid(1),
                  (QStringList{QStringLiteral("ce document contient déja un mot de passe, Veuillez "
                                              "la sasir pour y acceder"),
                               QStringLiteral("Veuillez taper votre mot de passe :"),
                               QStringLiteral("Veuillez taper votre mot de passe :")}));
        ASSERT_EQ(driver.seen().size(), 4);
        EXPECT_EQ(driver.seen()[1].icon, QMessageBox::Information);
        EXPECT_TRUE(driver.seen()[2].masked);
        EXPECT_TRUE(driver.seen()[3].masked);
        EXPECT_EQ(titleDuringPrompt, document);
    }
    EXPECT_EQ(window->title(), QStringLiteral("Clorvane"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("brouillon"));

    {
        ModalDriver driver;
        driver.then(ModalDriver::chooseFile(document))
            .then(ModalDriver::click(Button::Ok))
            .then(ModalDriver::type(QStringLiteral("Sésame")));
        entry("mnuouvrir")->trigger();
        EXPECT_EQ(driver.problems(), QString());
        EXPECT_TRUE(driver.finished());
    }
    EXPECT_EQ(window->title(), document);
    // The editor is compared with the bytes on disk, not with the text handed to securedBytes:
    // Ouvrir shows the file's content as it is stored, and mnuenr is disabled after it.
    EXPECT_EQ(editorTextWithNewlines(), DocumentCodePage::toEditorText(onDisk));
    EXPECT_FALSE(entry("mnuenr")->isEnabled());
}

} // namespace
