// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtUserDialogs.h"
#include "CaseName.h"
#include "FontSubstitutions.h"
#include "FrenchTranslation.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Answer = UserDialogs::Answer;
using Buttons = UserDialogs::Buttons;
using Echo = UserDialogs::Echo;
using Icon = UserDialogs::Icon;

// The dialogs' button texts are compared whole, so the ampersand that marks the shortcut letter
// belongs to the expected value.
const QString Yes = QStringLiteral("&Oui");
const QString No = QStringLiteral("&Non");
const QString Cancel = QStringLiteral("Annuler");
const QString Ok = QStringLiteral("OK");

// Qt's French translation for the life of one scope; without it the dialogs set
// the French button texts themselves.
class Translation {
public:
    // With false nothing is installed and loaded() stays false, so a caller can compare loaded()
    // with the flag it passed in both cases.
    explicit Translation(bool installed)
    {
        if (installed)
            m_loaded = FrenchTranslation::install(*QCoreApplication::instance());
    }
    ~Translation()
    {
        // This drops every QTranslator that is a child of the application, not just one installed
        // by this object, so two Translation objects must not overlap. The loop walks the list
        // that findChildren returned, which deleting the translators does not change.
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    bool loaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

struct MessageCase {
    const char* name;
    Buttons buttons;
    Icon icon;
    QMessageBox::StandardButton press; // NoButton: the Escape key
    Answer expected;
    // The order is by character code, and '&' comes before the letters: "&Non", "&Oui", "Annuler".
    // A new case has to list its texts in that order or the comparison fails.
    QStringList buttonTexts; // sorted
    QMessageBox::Icon qtIcon;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageBoxTest : public ::testing::TestWithParam<MessageCase> {};

// Each case runs twice, first with the texts the dialogs set themselves and then with Qt's
// catalogue, and both passes must show the same French buttons. The Translation inside the loop is
// destroyed at the end of each pass, so the second starts from a clean application.
TEST_P(MessageBoxTest, AnswersWithThePressedButtonUnderTheCaptionAndFrenchTexts)
{
    const MessageCase& c = GetParam();
    for (bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "with Qt's translation" : "without Qt's translation");
        Translation translation(translated);
        // If the catalogue could not be loaded, the second pass would only repeat the first, so
        // the test stops here instead of passing without having tried the translation.
        ASSERT_EQ(translation.loaded(), translated);
        // Asks about the state of the application rather than of this object: in the first pass it
        // also fails if a translator left by another test is still at work.
        ASSERT_EQ(FrenchTranslation::standardButtonsTranslated(), translated);

        QWidget parent;
        QtUserDialogs dialogs(&parent);
        ModalDriver driver;
        // The step is queued before the dialog opens because messageBox() returns only once the
        // box has been answered; nothing after the call could press a button.
        driver.then(c.press == QMessageBox::NoButton ? ModalDriver::cancel()
                                                     : ModalDriver::click(c.press));
        const Answer answer =
            dialogs.messageBox(QStringLiteral("Une question ?"), c.buttons, c.icon);

        EXPECT_EQ(answer, c.expected);
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(driver.problems(), QString());
        // An assertion, not an expectation: constFirst() on an empty list is undefined, so the
        // test must end here if no dialog was seen. A count of 2 would mean that the question was
        // asked twice.
        ASSERT_EQ(driver.seen().size(), 1);
        const ModalDriver::Seen& seen = driver.seen().constFirst();
        EXPECT_EQ(seen.kind, QStringLiteral("QMessageBox"));
        EXPECT_EQ(seen.caption, QStringLiteral("Clorvane"));
        EXPECT_EQ(seen.text, QStringLiteral("Une question ?"));
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttonTexts, c.buttonTexts);
    }
}

// Escape appears once for each set of buttons, as its answer depends on the set: Ok when that is
// the only button, No for Yes and No, and Cancel when there are three. The icons vary between the
// cases so that each of the four kinds is matched with its Qt icon at least once.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxTest,
    ::testing::ValuesIn(std::vector<MessageCase>{
        {"Ok", Buttons::Ok, Icon::None, QMessageBox::Ok, Answer::Ok, {Ok}, QMessageBox::NoIcon},
        {"OkEscape",
         Buttons::Ok,
         Icon::Warning,
         QMessageBox::NoButton,
         Answer::Ok,
         {Ok},
         QMessageBox::Warning},
        {"Yes",
         Buttons::YesNo,
         Icon::Question,
         QMessageBox::Yes,
         Answer::Yes,
         {No, Yes},
         QMessageBox::Question},
        {"No",
         Buttons::YesNo,
         Icon::Question,
         QMessageBox::No,
         Answer::No,
         {No, Yes},
         QMessageBox::Question},
        {"YesNoEscape",
         Buttons::YesNo,
         Icon::Question,
         QMessageBox::NoButton,
         Answer::No,
         {No, Yes},
         QMessageBox::Question},
        {"CancelOfThree",
         Buttons::YesNoCancel,
         Icon::Question,
         QMessageBox::Cancel,
         Answer::Cancel,
         {No, Yes, Cancel},
         QMessageBox::Question},
        {"NoOfThree",
         Buttons::YesNoCancel,
         Icon::Information,
         QMessageBox::No,
         Answer::No,
         {No, Yes, Cancel},
         QMessageBox::Information},
        {"YesOfThree",
         Buttons::YesNoCancel,
         Icon::Question,
         QMessageBox::Yes,
         Answer::Yes,
         {No, Yes, Cancel},
         QMessageBox::Question},
        {"EscapeOfThree",
         Buttons::YesNoCancel,
         Icon::Question,
         QMessageBox::NoButton,
         Answer::Cancel,
         {No, Yes, Cancel},
         QMessageBox::Question},
    }),
    CaseName());

struct PromptCase {
    const char* name;
    Echo echo;
    bool cancel;
    QString typed;
    UserDialogs::PromptResult expected;
};

// Has the same role as the overload for MessageCase: the case is named in a failure instead of
// being dumped.
void PrintTo(const PromptCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputPromptTest : public ::testing::TestWithParam<PromptCase> {};

// Confirmation and text are checked apart, because an empty text alone does not tell an empty
// answer from a cancelled prompt.
TEST_P(InputPromptTest, TellsConfirmedFromCancelledAndMasksPasswords)
{
    const PromptCase& c = GetParam();
    for (bool translated : {false, true}) {
        SCOPED_TRACE(translated ? "with Qt's translation" : "without Qt's translation");
        Translation translation(translated);
        QWidget parent;
        QtUserDialogs dialogs(&parent);
        ModalDriver driver;
        // ModalDriver::type() and cancel() each make a step, which is called at once here with the
        // dialog. The typing step ends the confirmed cases; the cancelled ones fill the field
        // directly and then cancel. `c` is captured by reference, which holds because the step
        // runs inside inputPrompt(), while the case is still alive.
        driver.then([&c](QWidget* dialog) {
            if (!c.cancel)
                return ModalDriver::type(c.typed)(dialog);
            // Text typed before a cancel must not come back as an answer.
            dialog->findChild<QLineEdit*>()->setText(c.typed);
            ModalDriver::cancel()(dialog);
        });
        const UserDialogs::PromptResult result =
            dialogs.inputPrompt(QStringLiteral("Votre mot de passe :"), c.echo);

        EXPECT_EQ(result.confirmed, c.expected.confirmed);
        EXPECT_EQ(result.text, c.expected.text);
        EXPECT_EQ(driver.problems(), QString());
        ASSERT_EQ(driver.seen().size(), 1);
        const ModalDriver::Seen& seen = driver.seen().constFirst();
        EXPECT_EQ(seen.kind, QStringLiteral("QInputDialog"));
        EXPECT_EQ(seen.caption, QStringLiteral("Clorvane"));
        EXPECT_EQ(seen.text, QStringLiteral("Votre mot de passe :"));
        // The field must open empty. This holds for the "Typed" case too, where "abc" is entered
        // later, so it is the text from before the step that counts.
        EXPECT_EQ(seen.initialText, QString());
        EXPECT_EQ(seen.masked, c.echo == Echo::Masked);
        // Sorted as in the message boxes: "Annuler" comes before "OK".
        EXPECT_EQ(seen.buttonTexts, (QStringList{Cancel, Ok}));
    }
}

// "ConfirmedEmpty" and "CancelledEmpty" expect the same empty text and differ only in `confirmed`.
// "MaskedNonAscii" has accents, a euro sign and a space, to show that masking changes what is
// displayed and not what is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputPromptTest,
    ::testing::ValuesIn(std::vector<PromptCase>{
        {"Typed", Echo::Normal, false, QStringLiteral("abc"), {true, QStringLiteral("abc")}},
        {"MaskedNonAscii",
         Echo::Masked,
         false,
         QStringLiteral("été€ ß"),
         {true, QStringLiteral("été€ ß")}},
        {"ConfirmedEmpty", Echo::Masked, false, QString(), {true, QString()}},
        {"CancelledAfterTyping", Echo::Masked, true, QStringLiteral("secret"), {false, QString()}},
        {"CancelledEmpty", Echo::Normal, true, QString(), {false, QString()}},
    }),
    CaseName());

// The type column of the file dialog, where Qt's French catalogue leaves a
// folder and a drive in English.
TEST(FrenchTranslationTest, TheFileDialogNamesFoldersAndDrivesInFrench)
{
    // Has to outlive the calls to type() below, since its destructor takes the translator away
    // again.
    Translation translation(true);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QFileIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(folder.path())), QStringLiteral("Dossier"));
    // The root directory is what Qt's icon provider calls a drive, so "/" reaches the second text
    // without needing another volume.
    EXPECT_EQ(icons.type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Lecteur"));
}

TEST(FontSubstitutionsTest, TheDesignedWindowsFontResolvesToItsFreeCounterpart)
{
    // QFontInfo tells which font was really matched, while QFont::family() would only give back
    // the name that was asked for. The test therefore needs the counterpart to be available as
    // well as the substitution.
    FontSubstitutions::install();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Comic Sans MS"), 12)).family(),
              QStringLiteral("Comic Neue"));
}

} // namespace
