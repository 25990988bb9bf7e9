#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"

#include <QDir>

#include <cstdint>
#include <iterator>

namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

const QString Default = QStringLiteral("Clorvane");

class LoadTest : public CommandsFixture {};

TEST_F(LoadTest, DocumentWithoutPasswordIsShownAtOnce)
{
    const QString doc = path(QStringLiteral("notes.sec"));
    writeSecured(doc, QByteArray("Bonjour\r\n\xE0 tous"));
    window.comm.choose(doc);

    commands.load();

    EXPECT_EQ(window.title(), doc);
    EXPECT_EQ(state.DocPath, doc);
    EXPECT_TRUE(state.PassWord.isEmpty());
    EXPECT_EQ(window.text, QStringLiteral("Bonjour\nà tous"));
    EXPECT_TRUE(window.saveEnabled);
    EXPECT_TRUE(window.comm.cancelError());
    EXPECT_EQ(window.comm.dialogTitle(), Texts::LoadDialogTitle);
    EXPECT_EQ(window.comm.filter(), Texts::LoadFilter);
    EXPECT_GE(dialogs.pumps, 1);
}

TEST_F(LoadTest, ProtectedDocumentAsksUntilThePasswordVerifies)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    protect(doc, QStringLiteral("Sésame"));
    window.comm.choose(doc);
    window.text = QStringLiteral("before");
    const auto textStillHidden = [&] {
        EXPECT_EQ(window.title(), doc) << "the title names the document while it asks";
        EXPECT_EQ(window.text, QStringLiteral("before"));
    };
    dialogs.message(Texts::DocumentHasPassword, Answer::Ok, textStillHidden)
        .type(Texts::AskPassword, QStringLiteral("sésame"), textStillHidden)
        .type(Texts::AskPassword, QString(), textStillHidden)
        .type(Texts::AskPassword, QStringLiteral("Sésame"));

    commands.load();

    EXPECT_EQ(window.text, QStringLiteral("caché"));
    EXPECT_TRUE(window.saveEnabled);
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("Sésame"), state.PassWord));
}

TEST_F(LoadTest, CancelledPasswordPromptAbandonsTheLoadWithoutShowingTheText)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    protect(doc, QStringLiteral("pw"));
    window.comm.choose(doc);
    window.text = QStringLiteral("unsaved work");
    dialogs.message(Texts::DocumentHasPassword)
        .type(Texts::AskPassword, QStringLiteral("wrong"))
        .cancelPrompt(Texts::AskPassword);

    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.text, QStringLiteral("unsaved work"));
    EXPECT_EQ(window.textSets, 0);
    EXPECT_FALSE(window.saveEnabled);
}

TEST_F(LoadTest, CancelledDialogResetsOnlyTheTitle)
{
    const QString doc = path(QStringLiteral("a.sec"));
    writeSecured(doc, QByteArray("A"));
    window.comm.choose(doc);
    commands.load();
    ASSERT_TRUE(window.saveEnabled);

    window.comm.choose(std::nullopt);
    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.text, QStringLiteral("A"));
    EXPECT_EQ(state.DocPath, doc);
    EXPECT_TRUE(window.saveEnabled);
}

// Short files: two bytes are an empty document; fewer fail after the file was
// named, so DocPath keeps naming it while the editor keeps its text.
TEST_F(LoadTest, ShortFiles)
{
    struct Case {
        QByteArray bytes;
        bool loads;
    };
    const Case cases[] = {{QByteArray(), false},
                          {QByteArray("x"), false},
                          {QByteArray("\r\n"), true},
                          {QByteArray("ab"), true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString doc = path(QStringLiteral("short%1.sec").arg(n++));
        writeBytes(doc, c.bytes);
        window.text = QStringLiteral("kept");
        window.saveEnabled = false;
        window.comm.choose(doc);
        if (!c.loads)
            dialogs.messageContaining(doc);

        commands.load();

        EXPECT_EQ(state.DocPath, doc);
        EXPECT_EQ(window.title(), c.loads ? doc : Default);
        EXPECT_EQ(window.text, c.loads ? QString() : QStringLiteral("kept"));
        EXPECT_EQ(window.saveEnabled, c.loads);
    }
}

TEST_F(LoadTest, LastTwoBytesAreDroppedWhateverTheyAre)
{
    const QString doc = path(QStringLiteral("odd.sec"));
    writeBytes(doc, Module1::CryptText(QByteArray("textXY")));
    window.comm.choose(doc);
    commands.load();
    EXPECT_EQ(window.text, QStringLiteral("text"));
}

TEST_F(LoadTest, EveryByteValueInALongDocumentReachesTheEditor)
{
    QByteArray text;
    for (int round = 0; round < 5; ++round)
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                text += static_cast<char>(b);
    text += "\r\nfin";
    const QString doc = path(QStringLiteral("all.sec"));
    writeSecured(doc, text);
    window.comm.choose(doc);

    commands.load();

    ASSERT_EQ(window.text.size(), text.size() - 1);
    EXPECT_EQ(DocumentCodePage::fromEditorText(window.text), text);
}

// Texts of every kind of byte: line ends of every kind and in every order,
// NUL, the C1 range, bytes that are line separators in other encodings.
QByteArray anyBytes(std::uint32_t seed, qsizetype length)
{
    static const char pieces[][4] = {"\r\n", "\n", "\r", "\r\r", "\n\n", "\x80", "\x9D",
                                     "\x85", "\xA0", "\xE2\x80\xA8", "a", "\xFF"};
    QByteArray bytes;
    while (bytes.size() < length) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t pick = (seed >> 16) % (std::size(pieces) + 2);
        if (pick < std::size(pieces))
            bytes.append(pieces[pick]);
        else
            bytes.append(char(seed >> 24)); // NUL included
    }
    return bytes;
}

TEST_F(LoadTest, LoadThenSaveWritesTheFileBackByteForByte)
{
    const QByteArray texts[] = {
        "unix\nline\nmac\rcr",
        "\r\n\r",
        "\n\r",
        "fin\r",
        QByteArray("\0\r\0\n\0", 5),
        // What a settings file looks like unscrambled, and the same scrambled,
        // as Load shows such a file when it is not a secured document.
        "[Clorvane]\n%2Ftmp%2Fa.sec=\"$argon2id$v=19\"\n",
        Module1::CryptText(QByteArray("[Clorvane]\n%2Ftmp%2Fa.sec=x\n\r\n")),
        anyBytes(1, 5000),
        anyBytes(2, 70),
    };
    const QString doc = path(QStringLiteral("any.sec"));
    for (const QByteArray& text : texts) {
        writeSecured(doc, text);
        const QByteArray original = readBytes(doc);
        window.comm.choose(doc);
        commands.load();
        commands.save();
        ASSERT_EQ(readBytes(doc), original) << text.toHex().toStdString();
    }
}

TEST_F(LoadTest, UnreadableFileIsReportedWithItsPathAndReason)
{
    const QString missing = path(QStringLiteral("gone.sec"));
    window.comm.choose(missing);
    window.text = QStringLiteral("kept");
    dialogs.messageContaining(missing);

    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.text, QStringLiteral("kept"));
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().contains(QStringLiteral("No such file")))
        << dialogs.shown.last().toStdString();
}

TEST_F(LoadTest, UnparseableStoreNeverLetsAProtectedTextThrough)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    QDir().mkpath(temp.storePath().section(QLatin1Char('/'), 0, -2));
    writeBytes(temp.storePath(), QByteArray("[Clorvane\ngarbage"));
    window.comm.choose(doc);
    dialogs.messageContaining(temp.storePath());

    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.textSets, 0);
}

class OpenTest : public CommandsFixture {};

TEST_F(OpenTest, ShowsAPlainFileAsItIsAndLeavesTheSecuredDocumentState)
{
    state.DocPath = QStringLiteral("/earlier.sec");
    state.PassWord = QStringLiteral("verifier");
    const QString plain = path(QStringLiteral("notes.txt"));
    writeBytes(plain, QByteArray("ligne 1\r\nligne 2\r\n"));
    window.comm.setDialogTitle(QStringLiteral("kept title"));
    window.comm.choose(plain);

    commands.open();

    EXPECT_EQ(window.title(), plain);
    EXPECT_EQ(window.text, QStringLiteral("ligne 1\nligne 2\n"));
    EXPECT_FALSE(window.saveEnabled);
    EXPECT_EQ(state.DocPath, QStringLiteral("/earlier.sec"));
    EXPECT_EQ(state.PassWord, QStringLiteral("verifier"));
    EXPECT_EQ(window.comm.filter(), Texts::OpenFilter);
    EXPECT_EQ(window.comm.dialogTitle(), QStringLiteral("kept title"));
}

TEST_F(OpenTest, CancelOrUnreadableFileLeavesTheWindowUntouched)
{
    window.setTitle(QStringLiteral("/current.sec"));
    window.text = QStringLiteral("work");
    window.comm.choose(std::nullopt);
    commands.open();

    const QString missing = path(QStringLiteral("missing.txt"));
    window.comm.choose(missing);
    dialogs.messageContaining(missing);
    commands.open();

    EXPECT_EQ(window.title(), QStringLiteral("/current.sec"));
    EXPECT_EQ(window.text, QStringLiteral("work"));
    EXPECT_EQ(window.textSets, 0);
}

class SaveTest : public CommandsFixture {};

TEST_F(SaveTest, WritesTheScrambledEditorTextOverThePlainFileNamedInTheTitle)
{
    const QString doc = path(QStringLiteral("a.sec"));
    writeSecured(doc, QByteArray("secured"));
    protect(doc, QStringLiteral("pw"));
    window.comm.choose(doc);
    dialogs.message(Texts::DocumentHasPassword).type(Texts::AskPassword, QStringLiteral("pw"));
    commands.load();
    const QString plain = path(QStringLiteral("b.txt"));
    writeBytes(plain, QByteArray("plain"));
    window.comm.choose(plain);
    commands.open();
    window.text = QStringLiteral("édité\nici");

    commands.save();

    EXPECT_EQ(readBytes(plain), securedBytes("\xE9"
                                             "dit\xE9\r\nici"));
    EXPECT_EQ(window.title(), plain);
    EXPECT_TRUE(store.read(plain).verifier.isEmpty()) << "Save never touches the store";
    EXPECT_FALSE(QFile::exists(plain + QStringLiteral(".sec")));
}

TEST_F(SaveTest, DefaultTitleWritesNothingAndPointsToSaveAs)
{
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    window.text = QStringLiteral("text");
    dialogs.messageContaining(QStringLiteral("Enregistrer Sous"));

    commands.save();

    QDir::setCurrent(cwd);
    EXPECT_FALSE(QFile::exists(path(Default)));
}

TEST_F(SaveTest, FailedWriteIsReportedAndThePreviousFileStaysWhole)
{
    const QString dir = path(QStringLiteral("is-a-dir.sec"));
    ASSERT_TRUE(QDir().mkpath(dir));
    window.setTitle(dir);
    window.text = QStringLiteral("text");
    dialogs.messageContaining(dir);
    commands.save();
    EXPECT_TRUE(QFileInfo(dir).isDir());

    const QString missingDir = path(QStringLiteral("no/such/dir/x.sec"));
    window.setTitle(missingDir);
    dialogs.messageContaining(missingDir);
    commands.save();
    EXPECT_FALSE(QFile::exists(missingDir));
}

} // namespace
