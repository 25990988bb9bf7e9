// SPDX-License-Identifier: GPL-3.0-or-later
#include "Argon2Verifier.h"
#include "CaseName.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <sodium.h>

// The password gate that Load and Open share: a document with a store entry is
// shown only once its password verifies, and an entry that no answer could
// ever verify ends the command at once instead of asking for ever.
namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

const QString Default = QStringLiteral("Clorvane");

class PasswordGateTest : public CommandsFixture {
protected:
    // Puts `verifier` in the store as the entry of `document`, as another build
    // or a hand edit could have left it.
    void recordRaw(const QString& document, const QString& verifier)
    {
        QByteArray ini("[Clorvane]\n");
        ini += PasswordStore::encodeKey(document).toLatin1().replace("%", "%25") + "=\"" +
               verifier.toLatin1() + "\"\n";
        writeBytes(temp.storePath(), ini);
    }
    // Why the entry of `document` cannot be checked, as the message says it,
    // naming the line recordRaw() wrote.
    QString cannotBeChecked(const QString& document, const QString& reason) const
    {
        const QString key =
            PasswordStore::encodeKey(document).replace(QStringLiteral("%"), QStringLiteral("%25"));
        return Texts::PasswordCannotBeChecked.arg(
            document, reason, Texts::BrokenEntry.arg(key, Default, temp.storePath()));
    }
};

// Written by another build with other costs: asked for and opened as usual.
TEST_F(PasswordGateTest, LoadOpensAVerifierOfOtherCostsWithItsPassword)
{
    const QString doc = path(QStringLiteral("ailleurs.sec"));
    writeSecured(doc, QByteArray("texte"));
    for (const int algorithm : {crypto_pwhash_ALG_ARGON2ID13, crypto_pwhash_ALG_ARGON2I13}) {
        SCOPED_TRACE(algorithm);
        const QString verifier = argon2Verifier("pw", algorithm, 3, 1024 * 1024);
        ASSERT_FALSE(verifier.isEmpty());
        recordRaw(doc, verifier);
        window.text.clear();
        window.comm.choose(doc);
        dialogs.message(Texts::DocumentHasPassword)
            .type(Texts::AskPassword, QStringLiteral("faux"))
            .type(Texts::AskPassword, QStringLiteral("pw"));

        commands.load();

        EXPECT_EQ(window.title(), doc);
        EXPECT_EQ(window.text, QStringLiteral("texte"));
        EXPECT_TRUE(dialogs.finished());
    }
}

struct Uncheckable {
    const char* name;
    QString entry;
    QString reason;
};

void PrintTo(const Uncheckable& c, std::ostream* os)
{
    *os << c.name;
}

const QString SaltAndHash =
    QStringLiteral("c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA");

class UncheckableEntry : public PasswordGateTest,
                         public ::testing::WithParamInterface<Uncheckable> {};

// Load and Open alike: the user is told, nothing is asked, and the window shows
// nothing of the document.
TEST_P(UncheckableEntry, EndsLoadAndOpenWithoutAsking)
{
    const QString doc = path(QStringLiteral("verrou.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    recordRaw(doc, GetParam().entry);
    window.text = QStringLiteral("avant");
    const QString expected = cannotBeChecked(doc, GetParam().reason);

    window.comm.choose(doc);
    dialogs.message(expected);
    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.textSets, 0);
    EXPECT_FALSE(window.saveEnabled);

    window.setTitle(QStringLiteral("/before.txt"));
    window.comm.choose(doc);
    dialogs.message(expected);
    commands.open();

    EXPECT_EQ(window.title(), QStringLiteral("/before.txt"));
    EXPECT_EQ(window.textSets, 0);
    EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UncheckableEntry,
    ::testing::Values(Uncheckable{"MostCostlyArgon2id",
                                  QStringLiteral("$argon2id$v=19$m=1048576,t=4,p=1$") + SaltAndHash,
                                  Texts::VerifierTooCostly},
                      Uncheckable{"MemoryBeyondTheBound",
                                  QStringLiteral("$argon2i$v=19$m=4194304,t=3,p=1$") + SaltAndHash,
                                  Texts::VerifierTooCostly},
                      Uncheckable{"OtherAlgorithm",
                                  QStringLiteral("$argon2d$v=19$m=8,t=1,p=1$") + SaltAndHash,
                                  Texts::VerifierUnreadable},
                      Uncheckable{"NotAVerifier", QStringLiteral("mot de passe en clair"),
                                  Texts::VerifierUnreadable},
                      // Qt's settings would read this as bytes holding a
                      // verifier: the store reads the text it is.
                      Uncheckable{"VerifierAsBytes",
                                  QStringLiteral("@ByteArray($argon2id$v=19$m=8,t=1,p=1$") +
                                      SaltAndHash + QLatin1Char(')'),
                                  Texts::VerifierUnreadable}),
    CaseName());

// The entry is read again right before the information message, and the
// prompt checks the entry as it was then, for Load and Open alike: what
// happens to the store while the message is up is not seen.
TEST_F(PasswordGateTest, EntryReadBeforeTheMessageIsTheOneChecked)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("texte"));
    const QString tooCostly =
        QStringLiteral("$argon2id$v=19$m=1048576,t=4,p=1$") + QString(SaltAndHash);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"another password", [&] { protect(doc, QStringLiteral("nouveau")); }},
        {"password taken off", [&] { protect(doc, QString()); }},
        {"entry that cannot be checked", [&] { recordRaw(doc, tooCostly); }},
        {"store broken", [&] { writeBytes(temp.storePath(), QByteArray("[Clorvane\ngarbage")); }},
    };
    for (const bool throughOpen : {false, true}) {
        for (const auto& [change, makeIt] : changes) {
            SCOPED_TRACE(std::string(throughOpen ? "Open, " : "Load, ") + change);
            QFile::remove(temp.storePath());
            protect(doc, QStringLiteral("ancien"));
            dialogs.message(Texts::DocumentHasPassword, Answer::Ok, makeIt)
                .type(Texts::AskPassword, QStringLiteral("nouveau"))
                .type(Texts::AskPassword, QStringLiteral("ancien"));
            window.textSets = 0;
            window.comm.choose(doc);
            if (throughOpen)
                commands.open();
            else
                commands.load();
            EXPECT_TRUE(dialogs.finished());
            EXPECT_EQ(window.title(), doc);
            EXPECT_EQ(window.textSets, 1);
        }
    }
}

// The gate through Open: the same questions as Load, then the file's bytes as
// they are; the secured document's state stays that of the last Load.
TEST_F(PasswordGateTest, OpenAsksForThePasswordOfAProtectedFileFirst)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    const QByteArray onDisk = securedBytes("cach\xE9");
    writeBytes(doc, onDisk);
    protect(doc, QStringLiteral("Sésame"));
    state.DocPath = QStringLiteral("/earlier.sec");
    state.PassWord = QStringLiteral("verifier");
    window.setTitle(QStringLiteral("/earlier.sec"));
    window.text = QStringLiteral("before");
    const auto textStillHidden = [&] {
        EXPECT_EQ(window.title(), doc) << "the title names the file while it asks";
        EXPECT_EQ(window.text, QStringLiteral("before"));
    };
    window.comm.choose(doc);
    dialogs.message(Texts::DocumentHasPassword, Answer::Ok, textStillHidden)
        .type(Texts::AskPassword, QStringLiteral("sésame"), textStillHidden)
        .type(Texts::AskPassword, QString(), textStillHidden)
        .type(Texts::AskPassword, QStringLiteral("Sésame"));

    commands.open();

    EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Information);
    EXPECT_EQ(window.title(), doc);
    EXPECT_EQ(window.text, DocumentCodePage::toEditorText(onDisk));
    EXPECT_EQ(state.DocPath, QStringLiteral("/earlier.sec"));
    EXPECT_EQ(state.PassWord, QStringLiteral("verifier"));
    EXPECT_FALSE(window.saveEnabled);
}

// A cancelled prompt leaves the window as it was.
TEST_F(PasswordGateTest, OpenOfAProtectedFileThatIsNotUnlockedChangesNothing)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    protect(doc, QStringLiteral("pw"));
    window.setTitle(QStringLiteral("/current.txt"));
    window.text = QStringLiteral("work");

    window.comm.choose(doc);
    dialogs.message(Texts::DocumentHasPassword)
        .type(Texts::AskPassword, QStringLiteral("wrong"))
        .cancelPrompt(Texts::AskPassword);
    commands.open();
    EXPECT_EQ(window.title(), QStringLiteral("/current.txt"));
    EXPECT_EQ(window.textSets, 0);
}

// A store that cannot be read cannot tell whether the file has a password, and
// the scrambling keeps no file from another program: Open says once what is
// wrong with the store, naming it, and opens the file, protected or not.
TEST_F(PasswordGateTest, OpenWithAStoreThatCannotBeReadSaysSoAndOpensTheFile)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    const QByteArray onDisk = securedBytes("cach\xE9");
    writeBytes(doc, onDisk);
    protect(doc, QStringLiteral("pw"));
    const QString notes = path(QStringLiteral("notes.txt"));
    writeBytes(notes, QByteArray("notes"));
    writeBytes(temp.storePath(), QByteArray("[Clorvane\ngarbage"));
    state.DocPath = QStringLiteral("/earlier.sec");

    for (const auto& [file, bytes] :
         {std::pair{notes, QByteArray("notes")}, std::pair{doc, onDisk}}) {
        SCOPED_TRACE(file.toStdString());
        window.comm.choose(file);
        dialogs.message(Texts::OpenedWithoutStore.arg(
            Texts::StoreUnparseable.arg(temp.storePath(), QStringLiteral("1"),
                                        Texts::HeadingNotClosed),
            file));
        commands.open();
        EXPECT_TRUE(dialogs.finished());
        EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Warning);
        EXPECT_EQ(window.title(), file);
        EXPECT_EQ(window.text, DocumentCodePage::toEditorText(bytes));
        EXPECT_EQ(state.DocPath, QStringLiteral("/earlier.sec"));
    }
}

} // namespace

// Another spelling of a protected file's path names the file the entry was
// recorded for: Load and Open of "./a.sec", "sub/../a.sec" or "dir//a.sec"
// name it in the title as the file dialog does, and ask for its password.
TEST_F(PasswordGateTest, EverySpellingOfAProtectedPathAsksForItsPassword)
{
    const QString folder = temp.path() + QStringLiteral("/dossier");
    const QString doc = folder + QStringLiteral("/coffre.sec");
    const QString plain = folder + QStringLiteral("/notes.txt");
    writeSecured(doc, QByteArray("le code est 4711"));
    writeBytes(plain, QByteArray("liste"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sous")));
    protect(doc, QStringLiteral("pw"));
    protect(plain, QStringLiteral("pw"));
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder + QStringLiteral("/sous")));
    const auto backHome = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    const QString spellings[] = {
        QStringLiteral("../%1"),  QStringLiteral("./../%1"),       QStringLiteral("%2/./%1"),
        QStringLiteral("%2//%1"), QStringLiteral("%2/sous/../%1"), QStringLiteral("/%2/%1"),
    };
    for (const QString& file : {doc, plain}) {
        const QString name = QFileInfo(file).fileName();
        for (const QString& spelling : spellings) {
            const QString given = spelling.arg(name, folder);
            SCOPED_TRACE(given.toStdString());
            window.setTitle(Default);
            window.text = QStringLiteral("avant");
            dialogs.message(Texts::DocumentHasPassword).cancelPrompt(Texts::AskPassword);
            if (file == doc)
                commands.load(given);
            else
                commands.open(given);
            EXPECT_TRUE(dialogs.finished()) << "no password was asked";
            EXPECT_EQ(window.text, QStringLiteral("avant"));

            dialogs.message(Texts::DocumentHasPassword)
                .type(Texts::AskPassword, QStringLiteral("pw"));
            if (file == doc)
                commands.load(given);
            else
                commands.open(given);
            EXPECT_TRUE(dialogs.finished());
            EXPECT_EQ(window.title(), file) << "the title names it as the dialog would";
            if (file == doc) {
                EXPECT_EQ(state.DocPath, doc);
            }
            EXPECT_NE(window.text, QStringLiteral("avant"));
        }
    }
}
