// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "FileBytes.h"
#include "FileModes.h"

#include <QDir>
#include <QDirIterator>

// The passwords and the text of a protected document go nowhere but into the
// scrambled document and, as verifiers, the store: not to the console, a log,
// the store in clear, or a file left in the temporary or documents folder. The
// flows run in a child process with all Qt logging on, its home, config and
// temporary folders private, and everything it printed or left is searched.
namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

const QString FirstPassword = QStringLiteral("Sésame-Ouvre-Toi-4821");
const QString SecondPassword = QStringLiteral("Nouveau-Mot-De-Passe-9370");
const QString WrongPassword = QStringLiteral("Mauvais-Essai-5512");
const QString SecretText = QStringLiteral("Texte confidentiel : coordonnées du coffre 7713");
const QString EditedText = QStringLiteral("Texte modifié : la clé est sous le pot 6604");

const char* const RootEnv = "CLORVANE_SECRETS_ROOT";

// The forms a text could take in a file or on the console.
QList<QByteArray> encodings(const QString& text)
{
    return {text.toUtf8(), text.toLatin1(),
            QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)};
}

class Secrets : public CommandsFixture {
protected:
    QString root() const { return ChildTest::parameter(RootEnv); }
    QString docs() const { return root() + QStringLiteral("/docs"); }

    void runTheFlows();
};

void Secrets::runTheFlows()
{
    store = PasswordStore(PasswordStore::defaultFilePath());
    ASSERT_TRUE(store.filePath().startsWith(root())) << qPrintable(store.filePath());
    const QString doc = docs() + QStringLiteral("/secret.sec");

    // Saved with a password, mistyped once when confirmed.
    window.directory = docs();
    window.name = QStringLiteral("secret");
    window.text = SecretText;
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, FirstPassword)
        .type(Texts::ConfirmNewPassword, WrongPassword)
        .message(Texts::PasswordsDiffer)
        .type(Texts::AskNewPassword, FirstPassword)
        .type(Texts::ConfirmNewPassword, FirstPassword);
    panel.panelSave();
    ASSERT_TRUE(dialogs.finished());
    EXPECT_TRUE(state.NewPass.isEmpty()) << "the new password outlived its save";

    // Loaded after a wrong answer, edited and saved.
    window.text.clear();
    window.comm.choose(doc);
    dialogs.message(Texts::DocumentHasPassword)
        .type(Texts::AskPassword, WrongPassword)
        .type(Texts::AskPassword, FirstPassword);
    commands.load();
    ASSERT_EQ(window.text, SecretText);
    EXPECT_FALSE(state.PassWord.contains(FirstPassword));
    window.text = EditedText;
    commands.save();

    // The password changed, the old one mistyped once.
    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .message(Texts::AskChangePassword, Answer::Yes)
        .type(Texts::AskOldPassword, WrongPassword)
        .type(Texts::AskOldPassword, FirstPassword)
        .type(Texts::AskNewPassword, SecondPassword)
        .type(Texts::ConfirmNewPassword, SecondPassword);
    panel.panelSave();
    EXPECT_TRUE(state.NewPass.isEmpty()) << "the new password outlived its save";

    window.text.clear();
    window.comm.choose(doc);
    dialogs.message(Texts::DocumentHasPassword).type(Texts::AskPassword, SecondPassword);
    commands.load();
    EXPECT_EQ(window.text, EditedText);
}

TEST_F(Secrets, NoPasswordOrProtectedTextIsLeftInOutputOrFiles)
{
    if (ChildTest::inChildTest()) {
        runTheFlows();
        return;
    }
    const QString privateRoot = path(QStringLiteral("root"));
    for (const char* folder : {"home", "config", "cache", "data", "runtime", "tmp", "docs"})
        ASSERT_TRUE(QDir().mkpath(privateRoot + QLatin1Char('/') + QLatin1String(folder)));
    ASSERT_TRUE(setMode(privateRoot + QStringLiteral("/runtime"), 0700));
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(RootEnv), privateRoot);
    environment.insert(QStringLiteral("HOME"), privateRoot + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), privateRoot + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), privateRoot + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), privateRoot + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), privateRoot + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), privateRoot + QStringLiteral("/tmp"));
    // Every logging category on, and to the console where it is searched.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));

    const ChildTest::Run run = ChildTest::rerunCurrentTest({}, environment);
    ASSERT_TRUE(run.passed) << qPrintable(run.output);

    const QByteArray console = run.output.toUtf8();
    for (const QString& secret :
         {FirstPassword, SecondPassword, WrongPassword, SecretText, EditedText})
        for (const QByteArray& form : encodings(secret))
            EXPECT_FALSE(console.contains(form)) << "the console showed " << qPrintable(secret);
    const QString document = privateRoot + QStringLiteral("/docs/secret.sec");
    ASSERT_TRUE(QFileInfo(document).isFile());
    int filesSearched = 0;
    bool storeFound = false;
    QDirIterator files(privateRoot, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        ++filesSearched;
        storeFound = storeFound || file.endsWith(QStringLiteral(".ini"));
        // The document holds its text scrambled; no other file may hold it at all.
        const QByteArray bytes = readBytes(file);
        for (const QString& secret :
             {FirstPassword, SecondPassword, WrongPassword, SecretText, EditedText}) {
            for (const QByteArray& form : encodings(secret)) {
                EXPECT_FALSE(bytes.contains(form))
                    << qPrintable(file) << " holds " << qPrintable(secret);
            }
        }
        if (file != document) {
            EXPECT_FALSE(bytes.contains(securedBytes(EditedText.toLatin1()).chopped(2)))
                << qPrintable(file) << " holds a copy of the document";
        }
    }
    EXPECT_TRUE(storeFound) << "the flows wrote no store in the private config folder";
    EXPECT_GE(filesSearched, 2);
    EXPECT_TRUE(QDir(privateRoot + QStringLiteral("/tmp"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty())
        << "the temporary folder was left with files";
}

} // namespace
