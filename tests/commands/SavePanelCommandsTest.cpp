// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandMessages.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"

#include <QDir>
#include <QDirIterator>

#include <ostream>

namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

// Runs saves from the save panel and checks what each one leaves behind. A test fills the window
// with a folder, a name and a text, scripts the answers to the dialogs in the order they should
// come, then calls panelSave. The outcome is read from the file on disk, the window title, the
// shared document state, the password store and the height of the window, which tells whether the
// panel is still shown. Answers have to be scripted before the call, because the dialogs are
// answered while it runs. The first two suites vary the name, and the last follows the password
// questions and the failures.
struct TargetCase {
    const char* directory;
    const char* name;
    const char* expected;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay in the same
// namespace as the struct. Without it a failing case would not show its folder and name as text.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << '"' << c.directory << "\" + \"" << c.name << '"';
}

class TargetPathTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetPathTest, JoinsWithOneSeparatorAndAddsTheExtension)
{
    // The cases are UTF-8 text, so they go through fromUtf8 to keep the "ç" of the longest name
    // whole.
    const TargetCase& c = GetParam();
    EXPECT_EQ(
        SavePanelCommands::targetPath(QString::fromUtf8(c.directory), QString::fromUtf8(c.name)),
        QString::fromUtf8(c.expected));
}

// The separator is added only when the folder does not end in one, so "/" gives "/lettre.sec" and
// not "//lettre.sec". The extension is matched by case and only at the very end: "x.sec" stays,
// while "x.SEC" and "x.sec.txt" get ".sec" added. An empty name is no special case and gives
// ".sec".
INSTANTIATE_TEST_SUITE_P(Cases, TargetPathTest,
                         ::testing::Values(TargetCase{"/home/u", "lettre", "/home/u/lettre.sec"},
                                           TargetCase{"/", "lettre", "/lettre.sec"},
                                           TargetCase{"/home/u/", "x.sec", "/home/u/x.sec"},
                                           TargetCase{"/home/u", "x.SEC", "/home/u/x.SEC.sec"},
                                           TargetCase{"/home/u", "x.sec.txt",
                                                      "/home/u/x.sec.txt.sec"},
                                           TargetCase{"/home/u", "", "/home/u/.sec"},
                                           TargetCase{"/home/u", "Entrer içi le nom du fichier",
                                                      "/home/u/Entrer içi le nom du fichier.sec"}));

// The name box takes a file name: what would climb or enter a folder (a "/"),
// or be cut at a NUL by the system, is refused before any question, nothing is
// written or recorded and the panel stays; every other name is used as typed.
struct NameCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* label;
    QString name;
    QString savedAs; // empty when the name is refused
};

// Prints the label alone: PrintToStringParamName builds the test names from this output, and the
// typed names hold characters that a test name cannot.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.label;
}

// CommandsFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NameBoxTest : public CommandsFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameBoxTest, RefusesAPathAndKeepsEveryOtherName)
{
    const NameCase& c = GetParam();
    const QString folder = path(QStringLiteral("dossier/sous"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is where "../e/journal" leads from the folder chosen below. It exists so that a save
    // that followed the path would succeed and show up in the list of written files, instead of
    // failing for want of a folder.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dossier/e"))));
    window.directory = folder;
    window.name = c.name;
    window.text = QStringLiteral("texte");
    // A refused name gets one warning and no question. An accepted one goes through the whole
    // protected save, so that the store entry can be checked too.
    if (c.savedAs.isEmpty())
        dialogs.message(Texts::NotAFileName);
    else
        dialogs.message(Texts::AskPutPassword, Answer::Yes)
            .type(Texts::AskNewPassword, QStringLiteral("pw"))
            .type(Texts::ConfirmNewPassword, QStringLiteral("pw"));

    panel.panelSave();

    // Looks through the whole temporary folder, since a wrong path could put the file outside the
    // chosen one. Hidden files are included because names such as ".sec" and ".notes.sec" would be
    // missed otherwise.
    QStringList written;
    for (QDirIterator it(temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        written << QDir(temp.path()).relativeFilePath(it.next());
    // An accepted save also records its password, so the store's own file is taken out of the
    // list.
    written.removeAll(QDir(temp.path()).relativeFilePath(temp.storePath()));
    if (c.savedAs.isEmpty()) {
        EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Warning);
        EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char('|')).toStdString();
        // A refusal comes before the store is touched, so not even an empty store file appears.
        EXPECT_FALSE(QFile::exists(temp.storePath()));
        EXPECT_EQ(window.height, DocumentWindow::PanelShownHeight);
        EXPECT_EQ(window.title().toStdString(), "Clorvane");
        EXPECT_TRUE(state.DocPath.isEmpty());
    } else {
        const QString file = folder + QLatin1Char('/') + c.savedAs;
        // Exactly one file, under the name as typed: an extra copy, or a name that was trimmed or
        // cleaned up, fails here.
        EXPECT_EQ(written, QStringList{QStringLiteral("dossier/sous/") + c.savedAs});
        EXPECT_EQ(readBytes(file), securedBytes("texte"));
        EXPECT_EQ(window.title().toStdString(), file.toStdString());
        // The entry has to be under the same path as the file, or a later load would not ask for
        // the password.
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), store.read(file).verifier));
        EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
    }
}

// Kept as a character of its own so that it counts in the string's length. A name of one NUL is
// refused, whereas an empty name is accepted and saved as ".sec".
const QChar Nul(u'\0');

// Dots matter only together with a slash: ".." becomes the ordinary file "...sec", while "a/../b"
// is refused although it would end in the same folder. Only a name already ending in ".sec" is
// left as it is, so ".sec" is not doubled. Backslashes, wildcards, tabs and line breaks are plain
// characters in a file name here.
INSTANTIATE_TEST_SUITE_P(
    Names, NameBoxTest,
    ::testing::Values(
        // ".sec" is added to them as to any name: files of the folder itself.
        NameCase{"Dot", QStringLiteral("."), QStringLiteral("..sec")},
        NameCase{"DotDot", QStringLiteral(".."), QStringLiteral("...sec")},
        NameCase{"IntoThisFolder", QStringLiteral("./notes"), {}},
        NameCase{"UpAndAcross", QStringLiteral("../e/journal"), {}},
        NameCase{"DownAndUp", QStringLiteral("a/../b"), {}},
        NameCase{"Slash", QStringLiteral("/"), {}},
        NameCase{"TrailingSlash", QStringLiteral("notes/"), {}},
        NameCase{"Absolute", QStringLiteral("/tmp/x.sec"), {}},
        NameCase{"NulInside", QStringLiteral("lettre") + Nul + QStringLiteral("privee"), {}},
        NameCase{"NulAlone", QString(Nul), {}},
        NameCase{"Empty", QString(), QStringLiteral(".sec")},
        NameCase{"InitialText", QStringLiteral("Entrer içi le nom du fichier"),
                 QStringLiteral("Entrer içi le nom du fichier.sec")},
        NameCase{"ExtensionOnly", QStringLiteral(".sec"), QStringLiteral(".sec")},
        NameCase{"ThreeDots", QStringLiteral("..."), QStringLiteral("....sec")},
        NameCase{"DotsAround", QStringLiteral("..a..b.."), QStringLiteral("..a..b...sec")},
        NameCase{"Hidden", QStringLiteral(".notes"), QStringLiteral(".notes.sec")},
        NameCase{"SpacesAndAccents", QStringLiteral(" été à l'école "),
                 QStringLiteral(" été à l'école .sec")},
        NameCase{"Backslash", QStringLiteral("a\\..\\b"), QStringLiteral("a\\..\\b.sec")},
        NameCase{"Marks", QStringLiteral("[*]:*?\"<>|"), QStringLiteral("[*]:*?\"<>|.sec")},
        NameCase{"ControlCharacters", QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc.sec")}),
    ::testing::PrintToStringParamName());

class SavePanelTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        // Folder and name together must give the target set below, with the extension that the
        // panel adds.
        window.directory = temp.path();
        window.name = QStringLiteral("lettre");
        // Accents and a line break are in the text because saving changes both, as documentBytes
        // shows.
        window.text = QStringLiteral("Chère amie,\nà bientôt");
        target = path(QStringLiteral("lettre.sec"));
    }
    // What SetUp's text becomes before it is scrambled: one byte for each accented letter, such as
    // E8 for "è", and CR LF for the line break.
    static QByteArray documentBytes() { return QByteArray("Ch\xE8re amie,\r\n\xE0 bient\xF4t"); }

    // Loads a document protected by `password`, so that PassWord is set.
    void loadProtected(const QString& file, const QString& password)
    {
        writeSecured(file, "loaded");
        protect(file, password);
        window.comm.choose(file);
        dialogs.message(Texts::DocumentHasPassword).type(Texts::AskPassword, password);
        commands.load();
        // A failed assertion here leaves only this helper, and the calling test goes on, so look
        // at this failure first when several are reported.
        ASSERT_TRUE(dialogs.finished());
        // Loading replaced the text with "loaded"; the usual text is put back. The folder and name
        // are as before, so the save goes to the target and not to the loaded file.
        window.text = QStringLiteral("Chère amie,\nà bientôt");
    }

    // Valid for the folder and name of SetUp only; a test that changes the folder has to work out
    // its own path.
    QString target;
};

// Cancel at the first question gives the save up and leaves the panel open, unlike a refusal to
// change the password further down, which closes it.
TEST_F(SavePanelTest, CancelSavesNothingAndKeepsThePanel)
{
    dialogs.message(Texts::AskPutPassword, Answer::Cancel);
    panel.panelSave();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(window.height, DocumentWindow::PanelShownHeight);
    EXPECT_EQ(dialogs.lastButtons, UserDialogs::Buttons::YesNoCancel);
    EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Question);
}

// Asked before the password question, so that Non leaves the text to be
// mended with the panel still there, and no password was typed for nothing.
TEST_F(SavePanelTest, CharactersThePageCannotKeepAreAskedAboutFirst)
{
    window.text = QStringLiteral("\u03A9 = 1 \u03A9");
    // The count is of occurrences, not of different characters: the one character U+03A9 stands
    // twice in the text, hence 2.
    const QString question = CommandMessages::unkeptCharacters(2, U'\u03A9');
    // The expected question comes from the same function as the real one, so its wording is
    // checked once on its own.
    EXPECT_TRUE(question.startsWith(QStringLiteral("Le texte contient 2 caractères")));

    dialogs.message(question, Answer::No);
    panel.panelSave();
    EXPECT_TRUE(dialogs.finished());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(window.height, DocumentWindow::PanelShownHeight);

    // The text was not altered by the first attempt, so the same question comes again. After Yes,
    // each character that cannot be kept is written as "?", giving "? = 1 ?".
    dialogs.message(question, Answer::Yes).message(Texts::AskPutPassword, Answer::No);
    panel.panelSave();
    EXPECT_TRUE(dialogs.finished());
    EXPECT_EQ(readBytes(target), securedBytes("? = 1 ?"));
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
}

TEST_F(SavePanelTest, PlainSaveWritesTheFileAndTouchesNoStateOrEntry)
{
    // The target already has a password entry. A save without password overwrites the file but
    // must leave that entry, so the document still asks for "earlier".
    protect(target, QStringLiteral("earlier"));
    window.setTitle(QStringLiteral("/other.sec"));
    dialogs.message(Texts::AskPutPassword, Answer::No);

    panel.panelSave();

    EXPECT_EQ(readBytes(target), securedBytes(documentBytes()));
    // Only a protected save makes the target the current document; this one leaves the title and
    // DocPath alone.
    EXPECT_EQ(window.title(), QStringLiteral("/other.sec"));
    EXPECT_TRUE(state.DocPath.isEmpty());
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("earlier"), store.read(target).verifier));
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
    EXPECT_GE(dialogs.pumps, 1);
}

TEST_F(SavePanelTest, OpenThenPlainSaveWritesThePlainFileScrambledByteForByte)
{
    // Mixes a lone LF, a CR LF and a lone CR with a NUL and a byte above ASCII: whatever the trip
    // through the editor's text could normalise, cut short or replace.
    const char bytes[] = "[section]\ncle=valeur\n\r\n\rfin\0\x81";
    // The size is given because the array holds a NUL, where a plain conversion would stop.
    // Subtracting one drops only the terminator that the compiler adds.
    const QByteArray plain(bytes, sizeof bytes - 1);
    const QString file = path(QStringLiteral("notes.ini"));
    writeBytes(file, plain);
    window.comm.choose(file);
    commands.open();
    dialogs.message(Texts::AskPutPassword, Answer::No);

    panel.panelSave();

    // The line ends come back as they were, unlike the LF of a text set in the editor, which is
    // saved as CR LF.
    EXPECT_EQ(readBytes(target), securedBytes(plain));
}

TEST_F(SavePanelTest, NewPasswordIsAskedTwiceAndRecordedUnderTheTarget)
{
    // "un" and "uN" differ only by case and must count as different. After the message both
    // prompts come again, not the confirmation alone, so the first typing is dropped.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("un"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("uN"))
        .message(Texts::PasswordsDiffer)
        .type(Texts::AskNewPassword, QStringLiteral("deux"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("deux"));

    panel.panelSave();

    EXPECT_EQ(readBytes(target), securedBytes(documentBytes()));
    // A protected save moves both the title and DocPath to the new file.
    EXPECT_EQ(window.title(), target);
    EXPECT_EQ(state.DocPath, target);
    EXPECT_TRUE(state.NewPass.isEmpty()) << "the typed password must not linger";
    const QString verifier = store.read(target).verifier;
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("deux"), verifier));
    EXPECT_FALSE(PasswordStore::verify(QStringLiteral("un"), verifier));
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
}

TEST_F(SavePanelTest, CancelAtEitherNewPasswordPromptSavesNothingAndRecordsNothing)
{
    // An earlier entry makes a half-done save visible: it would be lost if either cancelled
    // attempt had already touched the store.
    protect(target, QStringLiteral("earlier"));
    dialogs.message(Texts::AskPutPassword, Answer::Yes).cancelPrompt(Texts::AskNewPassword);
    panel.panelSave();
    // The second attempt gets as far as one typed password, which must not be recorded without its
    // confirmation.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("x"))
        .cancelPrompt(Texts::ConfirmNewPassword);
    panel.panelSave();

    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("earlier"), store.read(target).verifier));
    EXPECT_EQ(window.title(), QStringLiteral("Clorvane"));
}

TEST_F(SavePanelTest, EmptyNewPasswordSavesAnUnprotectedDocument)
{
    protect(target, QStringLiteral("earlier"));
    // Two empty answers agree with each other, so they are accepted like any other pair and clear
    // the earlier entry.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QString())
        .type(Texts::ConfirmNewPassword, QString());
    panel.panelSave();

    const PasswordStore::Value entry = store.read(target);
    // Checked first because a store that could not be read might also give an empty verifier, and
    // that would not mean "no password".
    ASSERT_TRUE(entry.ok);
    EXPECT_TRUE(entry.verifier.isEmpty());
    window.comm.choose(target);
    commands.load(); // no prompt is scripted: any would fail the test
    EXPECT_EQ(window.text, QStringLiteral("Chère amie,\nà bientôt"));
}

TEST_F(SavePanelTest, ChangingAPasswordNeedsTheOldOne)
{
    // The loaded file and the target are different files. The old password asked for is that of
    // the loaded document, held in the state, and not one recorded for the target, which has none
    // yet.
    loadProtected(path(QStringLiteral("loaded.sec")), QStringLiteral("ancien"));
    // A wrong and an empty old password are each asked again, without a limit being reached here,
    // before the new password is requested.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .message(Texts::AskChangePassword, Answer::Yes)
        .type(Texts::AskOldPassword, QStringLiteral("faux"))
        .type(Texts::AskOldPassword, QString())
        .type(Texts::AskOldPassword, QStringLiteral("ancien"))
        .type(Texts::AskNewPassword, QStringLiteral("neuf"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("neuf"));

    panel.panelSave();

    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("neuf"), store.read(target).verifier));
    EXPECT_EQ(state.DocPath, target);
}

TEST_F(SavePanelTest, RefusingTheChangeOrCancellingTheOldPasswordSavesNothing)
{
    loadProtected(path(QStringLiteral("loaded.sec")), QStringLiteral("ancien"));
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .message(Texts::AskChangePassword, Answer::No);
    panel.panelSave();
    // Answering No to the change ends the command and closes the panel, though nothing was saved.
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);

    // A second save in the same test, this time given up after one wrong old password. The check
    // at the end covers both attempts.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .message(Texts::AskChangePassword, Answer::Yes)
        .type(Texts::AskOldPassword, QStringLiteral("faux"))
        .cancelPrompt(Texts::AskOldPassword);
    panel.panelSave();

    EXPECT_FALSE(QFile::exists(target));
}

// A save updates DocPath but not the password held for comparison, which comes from the last load.
TEST_F(SavePanelTest, ASecondChangeStillChecksThePasswordOfTheLastLoad)
{
    loadProtected(path(QStringLiteral("loaded.sec")), QStringLiteral("ancien"));
    const auto save = [&](const QString& old, const QString& fresh) {
        dialogs.message(Texts::AskPutPassword, Answer::Yes)
            .message(Texts::AskChangePassword, Answer::Yes)
            .type(Texts::AskOldPassword, old)
            .type(Texts::AskNewPassword, fresh)
            .type(Texts::ConfirmNewPassword, fresh);
        panel.panelSave();
    };
    save(QStringLiteral("ancien"), QStringLiteral("neuf"));
    // The target's entry is "neuf" by now, yet "ancien" is still the old password that is
    // accepted. Were the first save to change the held password, the prompt would ask again and
    // the script would no longer fit.
    save(QStringLiteral("ancien"), QStringLiteral("encore"));
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("encore"), store.read(target).verifier));
}

TEST_F(SavePanelTest, FailedProtectedWriteKeepsTitleAndDocPathAndRecordsNothing)
{
    // This folder is not created, so the file cannot be opened for writing.
    window.directory = path(QStringLiteral("vanished"));
    window.setTitle(QStringLiteral("/current.sec"));
    state.DocPath = QStringLiteral("/current.sec");
    const QString failed = path(QStringLiteral("vanished/lettre.sec"));
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("pw"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("pw"))
        .messageContaining(failed);

    panel.panelSave();

    EXPECT_EQ(window.title(), QStringLiteral("/current.sec"));
    EXPECT_EQ(state.DocPath, QStringLiteral("/current.sec"));
    EXPECT_TRUE(store.read(failed).verifier.isEmpty());
    // The password is recorded only after the document is on disk. The other order would leave an
    // entry for a file that does not exist.
    EXPECT_FALSE(QFile::exists(temp.storePath()));
    // The typed password has to be cleared on this path too, not just after a successful save.
    EXPECT_TRUE(state.NewPass.isEmpty());
    // A failed write closes the panel like a successful one; the message is what tells them apart.
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
}

TEST_F(SavePanelTest, FailedPlainWriteIsReported)
{
    // The same missing folder, reached without a password, since the plain save has to report its
    // failure as well.
    window.directory = path(QStringLiteral("vanished"));
    dialogs.message(Texts::AskPutPassword, Answer::No)
        .messageContaining(path(QStringLiteral("vanished/lettre.sec")));
    panel.panelSave();
    EXPECT_EQ(window.height, DocumentWindow::PanelHiddenHeight);
}

TEST_F(SavePanelTest, StoreThatCannotRecordTellsTheUserTheDocumentIsUnprotected)
{
    // No entry has been written in this test, so the store's folder is created by hand before the
    // broken file is put in it.
    QDir().mkpath(QFileInfo(temp.storePath()).absolutePath());
    writeBytes(temp.storePath(), QByteArray("[Clorvane\nnot a settings file"));
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("pw"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("pw"))
        .messageContaining(QStringLiteral("n'est pas protégé"));

    panel.panelSave();

    // The document is written before the store is tried, so it is on disk without a password, and
    // the user has to be told.
    EXPECT_EQ(readBytes(target), securedBytes(documentBytes()));
    // The title moves to the new file even though its password was not recorded, because the
    // document itself was saved.
    EXPECT_EQ(window.title(), target);
    // The broken store keeps its bytes: the failed recording must not replace what may still be
    // mended by hand.
    EXPECT_EQ(readBytes(temp.storePath()), QByteArray("[Clorvane\nnot a settings file"));
}

} // namespace
