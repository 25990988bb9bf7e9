// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

// The title the window has while no document is current.
// DefaultTitleWritesNothingAndPointsToSaveAs also uses it as a relative file name, to check that
// Save does not take the title for a path.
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
    // The editor holds "\n" where the file has CR LF, and byte E0 reads as "à". The two bytes at
    // the end of the file are not part of the text.
    EXPECT_EQ(window.text, QStringLiteral("Bonjour\nà tous"));
    EXPECT_TRUE(window.saveEnabled);
    EXPECT_TRUE(window.comm.cancelError());
    EXPECT_EQ(window.comm.dialogTitle(), Texts::LoadDialogTitle);
    EXPECT_EQ(window.comm.filter(), Texts::LoadFilter);
    EXPECT_GE(dialogs.pumps, 1);
}

TEST_F(LoadTest, ProtectedDocumentAsksUntilThePasswordVerifies)
{
    // The password is asked for again until it verifies: "sésame" differs only in case and is
    // refused, the empty answer is refused as well, and "Sésame" ends the loop. The callbacks run
    // while each message or prompt is up, so they check that the text has not reached the editor
    // before the right answer.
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
    // The state keeps a verifier, not the password itself, so the check goes through
    // PasswordStore::verify rather than a comparison of strings.
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("Sésame"), state.PassWord));
}

TEST_F(LoadTest, CancelledPasswordPromptAbandonsTheLoadWithoutShowingTheText)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    protect(doc, QStringLiteral("pw"));
    window.comm.choose(doc);
    // The test assigns the field directly, which does not count in textSets. The counter can
    // therefore still be 0 at the end, and that shows that Load never set the text, not even to
    // the same value.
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

    // std::nullopt stands for a dialog closed without a choice. The title goes back to the default
    // although the loaded document stays current: its path, its text and the enabled Save button
    // are all kept.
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
    // The limit is two bytes, whatever they are. "x" is too short to hold an ending, while "ab" is
    // an ending with nothing before it and loads as an empty text, just as CR LF does.
    const Case cases[] = {{QByteArray(), false},
                          {QByteArray("x"), false},
                          {QByteArray("\r\n"), true},
                          {QByteArray("ab"), true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The number goes up only after the trace took it, so a failure traced as 2 is about
        // short2.sec. Each case has a path of its own, so DocPath cannot pass by still holding the
        // path of the case before.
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
    // All six bytes are scrambled and no line end is added, so the file's last two bytes are the
    // scrambled "XY". Load drops them without looking at what they are.
    writeBytes(doc, Module1::CryptText(QByteArray("textXY")));
    window.comm.choose(doc);
    commands.load();
    EXPECT_EQ(window.text, QStringLiteral("text"));
}

TEST_F(LoadTest, EveryByteValueInALongDocumentReachesTheEditor)
{
    // Five rounds of 254 values make 1270 bytes. CR and LF are left out because line ends are
    // converted, which would upset the count below; one CR LF is added afterwards as the only line
    // end.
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

    // The file's text is 1270 + 5 = 1275 bytes and the editor's is 1274 characters: each byte
    // becomes one character, but the CR LF becomes a single "\n".
    ASSERT_EQ(window.text.size(), text.size() - 1);
    EXPECT_EQ(DocumentCodePage::fromEditorText(window.text), text);
}

// Texts of every kind of byte: line ends of every kind and in every order,
// NUL, the C1 range, bytes that are line separators in other encodings.
QByteArray anyBytes(std::uint32_t seed, qsizetype length)
{
    // Four chars per piece is the least that works: the longest piece has three bytes and its
    // terminating NUL. The pieces are appended as C strings, so none of them can contain a NUL;
    // that byte comes only from the other branch below.
    static const char pieces[][4] = {"\r\n", "\n",   "\r",   "\r\r",         "\n\n", "\x80",
                                     "\x9D", "\x85", "\xA0", "\xE2\x80\xA8", "a",    "\xFF"};
    QByteArray bytes;
    while (bytes.size() < length) {
        // A generator with a fixed rule, so a seed gives the same bytes on every run and a failure
        // can be repeated. The unsigned product wraps around, which is well defined.
        seed = seed * 1103515245u + 12345u;
        // There are 12 pieces, so pick runs from 0 to 13: 0 to 11 choose a piece, and 12 and 13
        // add one byte taken from the top of the seed. The result can pass the asked length by up
        // to two bytes, when a three-byte piece comes last.
        const std::uint32_t pick = (seed >> 16) % (std::size(pieces) + 2);
        if (pick < std::size(pieces))
            bytes.append(pieces[pick]);
        else
            bytes.append(char(seed >> 24)); // NUL included
    }
    return bytes;
}

// Any file of 2 bytes or more: a secured document, a text or any bytes picked in
// the Charger dialog, whatever its last two bytes are.
TEST_F(LoadTest, LoadThenSaveWritesTheFileBackByteForByte)
{
    // Each text is scrambled and joined with each of the endings below: 12 texts and 6 endings
    // give 72 files, on top of the 8 listed whole. The stray CR and LF cases matter because the
    // editor has its own form of line end, and a Save must still find out which one the file had.
    const QByteArray texts[] = {
        "",
        "unix\nline\nmac\rcr",
        "\r\n\r",
        "\n\r",
        "fin\r",
        QByteArray("\0\r\0\n\0", 5),
        // What a settings file looks like unscrambled, and the same scrambled,
        // as Load shows such a file when it is not a secured document.
        "[Clorvane]\n%2Ftmp%2Fa.sec=\"$argon2id$v=19\"\n",
        Module1::CryptText(QByteArray("[Clorvane]\n%2Ftmp%2Fa.sec=x\n\r\n")),
        // The last two bytes at the end of the scrambler's period, and across it.
        QByteArray(Module1::P - 2, 'p'),
        QByteArray(Module1::P - 1, 'p'),
        anyBytes(1, 5000),
        anyBytes(2, 70),
    };
    const QByteArray ends[] = {"\r\n", "\n\n", QByteArray(2, '\0'), "ab", "\r\r", "\xFF\x85"};
    std::vector<QByteArray> files = {"xy", QByteArray(2, '\0'), "\n\r", "abc", "\r\n\n",
                                     // Plain files, as they are on disk.
                                     "une ligne\n", "[Clorvane]\n%2Ftmp%2Fa.sec=x\n",
                                     QByteArray("\x89PNG\r\n\x1A\n\0\0", 10)};
    // Only the text is scrambled; the ending is added as it is, since the last two bytes of a
    // document are stored in clear.
    for (const QByteArray& text : texts)
        for (const QByteArray& end : ends)
            files.push_back(Module1::CryptText(text) + end);

    const QString doc = path(QStringLiteral("any.sec"));
    // Every file is written to the same path, so each Load has to replace the ending kept from the
    // round before. An ending left over from then would be written back by this round's Save.
    for (const QByteArray& original : files) {
        writeBytes(doc, original);
        // Cleared on each round, so that the assertion after the Load speaks of this file and not
        // of an earlier one. The bytes are shown in hexadecimal because many are NUL or not
        // printable.
        window.saveEnabled = false;
        window.comm.choose(doc);
        commands.load();
        ASSERT_TRUE(window.saveEnabled) << original.toHex().toStdString();
        commands.save();
        ASSERT_EQ(readBytes(doc).toHex().toStdString(), original.toHex().toStdString());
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
    // An assertion that stops the test, because last() must not be called on an empty list.
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.shown.last().contains(QStringLiteral("No such file")))
        << dialogs.shown.last().toStdString();
}

TEST_F(LoadTest, UnparseableStoreNeverLetsAProtectedTextThrough)
{
    const QString doc = path(QStringLiteral("secret.sec"));
    writeSecured(doc, QByteArray("cach\xE9"));
    // section(…, 0, -2) keeps all but the last part of the path, so "/t/conf/store" gives
    // "/t/conf". The directory has to exist before the broken store can be written into it.
    QDir().mkpath(temp.storePath().section(QLatin1Char('/'), 0, -2));
    // The heading has no closing bracket, so the store does not parse. No password was recorded
    // for the document here: Load cannot tell whether there is one, and has to refuse rather than
    // show the text.
    writeBytes(temp.storePath(), QByteArray("[Clorvane\ngarbage"));
    window.comm.choose(doc);
    dialogs.messageContaining(temp.storePath());

    commands.load();

    EXPECT_EQ(window.title(), Default);
    EXPECT_EQ(window.textSets, 0);
}

// A Load given up at the password, or whose second store read fails, leaves
// DocPath and PassWord as the earlier Load left them: a panel save that follows
// asks about the password of the document that is really current, or of none.
// The line end kept for a Save stays the earlier document's too.
struct EarlierLoad {
    const char* name;
    const char* password; // nullptr: nothing loaded; "": loaded without a password
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const EarlierLoad& earlier, std::ostream* out)
{
    *out << earlier.name;
}

// SetUp brings the window to one of three starting points, copies the state into `kept` and makes
// a second, protected document the next choice. Each test then gives up the Load of that document
// in its own way and calls expectNothingLeftOfTheAbandonedLoad, which compares the state with the
// copy and goes on to use it in a panel save.
class AbandonedLoadTest : public CommandsFixture,
                          public ::testing::WithParamInterface<EarlierLoad> {
protected:
    void SetUp() override
    {
        const char* password = GetParam().password;
        if (password) {
            const QString earlier = path(QStringLiteral("avant.sec"));
            // The ending is "ab" and not CR LF, so that a kept LineEnd can be told from a default
            // one. The abandoned document ends in "yz" for the same reason: a LineEnd taken over
            // from it would show.
            writeBytes(earlier, Module1::CryptText(QByteArray("avant")) + "ab");
            if (*password) {
                protect(earlier, QString::fromUtf8(password));
                dialogs.message(Texts::DocumentHasPassword)
                    .type(Texts::AskPassword, QString::fromUtf8(password));
            }
            window.comm.choose(earlier);
            commands.load();
            // Fatal assertions, since a wrong starting point would make the checks of the test
            // itself meaningless. GoogleTest does not run the test body after a fatal failure in
            // SetUp.
            ASSERT_TRUE(dialogs.finished());
            ASSERT_EQ(state.DocPath, earlier);
            ASSERT_EQ(state.LineEnd, QByteArray("ab"));
        }
        kept = state;
        writeBytes(abandoned, Module1::CryptText(QByteArray("cach\xE9")) + "yz");
        protect(abandoned, AbandonedPassword);
        window.comm.choose(abandoned);
        window.text = QStringLiteral("texte");
        // Taken last, because the earlier Load has already set the text once in two of the three
        // cases. The tests compare with this number rather than with 0.
        textSets = window.textSets;
    }

    void expectNothingLeftOfTheAbandonedLoad()
    {
        EXPECT_EQ(window.title().toStdString(), "Clorvane");
        EXPECT_EQ(window.textSets, textSets);
        EXPECT_EQ(state.DocPath.toStdString(), kept.DocPath.toStdString());
        EXPECT_EQ(state.PassWord.toStdString(), kept.PassWord.toStdString());
        EXPECT_EQ(state.LineEndPath.toStdString(), kept.LineEndPath.toStdString());
        EXPECT_EQ(state.LineEnd.toStdString(), kept.LineEnd.toStdString());

        // Yes, then the earlier document's questions if it had a password (the
        // abandoned document's password is refused there), then a new password.
        const char* password = GetParam().password;
        // The panel writes to suite.sec, a name not used before, so the questions asked can come
        // only from the current state. If the abandoned Load had left its verifier there,
        // AbandonedPassword would be accepted at the first prompt and the scripted answers would
        // no longer match.
        window.directory = temp.path();
        window.name = QStringLiteral("suite");
        dialogs.message(Texts::AskPutPassword, Answer::Yes);
        if (password && *password)
            dialogs.message(Texts::AskChangePassword, Answer::Yes)
                .type(Texts::AskOldPassword, AbandonedPassword)
                .type(Texts::AskOldPassword, QString::fromUtf8(password));
        dialogs.type(Texts::AskNewPassword, QStringLiteral("neuf"))
            .type(Texts::ConfirmNewPassword, QStringLiteral("neuf"));
        panel.panelSave();
        EXPECT_TRUE(dialogs.finished());
        // The new password is checked in the store and not only through the dialogs, so the panel
        // save must have gone through to its end.
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("neuf"),
                                          store.read(path(QStringLiteral("suite.sec"))).verifier));
    }

    // These members are initialized after the base class, so path() can already be used here, and
    // both are ready before SetUp runs.
    const QString AbandonedPassword = QStringLiteral("abandonné");
    const QString abandoned = path(QStringLiteral("abandonne.sec"));
    DocumentState kept;
    int textSets = 0;
};

TEST_P(AbandonedLoadTest, CancelledPromptPutsDocPathAndPassWordBack)
{
    dialogs.message(Texts::DocumentHasPassword)
        .type(Texts::AskPassword, QStringLiteral("faux"))
        .cancelPrompt(Texts::AskPassword);
    commands.load();
    expectNothingLeftOfTheAbandonedLoad();
}

TEST_P(AbandonedLoadTest, StoreBrokenAfterItsSecondReadStillAsksAndACancelPutsBack)
{
    // A copy of the store with the abandoned document's verifier in it. It is put back before the
    // final checks, because the panel save reads and writes the store and could not work on the
    // broken one.
    const QByteArray goodStore = readBytes(temp.storePath());
    // The store breaks while the user reads that the document has a password:
    // it was read again before that message, and the prompt asks all the same.
    dialogs
        .message(Texts::DocumentHasPassword, Answer::Ok,
                 [&] { writeBytes(temp.storePath(), "[Clorvane\ngarbage"); })
        .cancelPrompt(Texts::AskPassword);
    commands.load();
    writeBytes(temp.storePath(), goodStore);
    expectNothingLeftOfTheAbandonedLoad();
}

// A null password skips the earlier Load altogether, "" loads avant.sec without protecting it, and
// "premier" protects it and answers its prompt. Both tests run from each of the three.
INSTANTIATE_TEST_SUITE_P(After, AbandonedLoadTest,
                         ::testing::Values(EarlierLoad{"NothingLoaded", nullptr},
                                           EarlierLoad{"LoadWithoutPassword", ""},
                                           EarlierLoad{"LoadWithPassword", "premier"}),
                         CaseName());

// What a protected document held must not stay in memory once its Load is
// given up. The document's bytes are made by a formula and never kept whole by
// the test, so any copy a scan of the process finds was left by the Load. The
// scan itself allocates nothing, so that it cannot write over freed memory that
// still holds the text.
char secretByte(qsizetype i)
{
    // The unsigned product wraps, the shift leaves its upper 19 bits, and the remainder picks a
    // letter from "a" to "z". For i = 0 the result is "a"; for i = 1 it is 2654435761 >> 13 =
    // 324027, whose remainder by 26 is 15, so "p".
    return char('a' + ((quint32(i) * 2654435761u) >> 13) % 26);
}

// The scan looks only for the 64 bytes from 40000 to 40063, well inside the 65536 of the text. The
// start of a freed block is where an allocator tends to write its own data, so a probe there could
// miss a copy that is otherwise whole.
constexpr qsizetype SecretLength = 64 * 1024;
constexpr qsizetype ProbeOffset = 40000;
constexpr qsizetype ProbeLength = 64;

// Reads the list of this process's mappings from Linux's /proc, then goes through each readable
// and writable one by way of /proc/self/mem, comparing it with the formula byte by byte. The
// expected text is never built in memory, where the scan would find it.
bool memoryHoldsTheSecret()
{
    // Static because a megabyte each is a lot for a stack, and the heap must not be touched during
    // a scan.
    static char maps[1 << 20];
    static char chunk[1 << 20];
    const int mapsFd = ::open("/proc/self/maps", O_RDONLY);
    const int memFd = ::open("/proc/self/mem", O_RDONLY);
    qsizetype mapsSize = 0;
    // One read may return only part of the list, so reading goes on until nothing more comes.
    // std::max turns an error's -1 into 0, which ends the loop without moving mapsSize back. One
    // byte is held back for the closing NUL that the string functions below need.
    for (ssize_t got = 1; mapsFd >= 0 && got > 0 && mapsSize < qsizetype(sizeof maps) - 1;
         mapsSize += got)
        got = std::max<ssize_t>(::read(mapsFd, maps + mapsSize, sizeof maps - 1 - mapsSize), 0);
    maps[mapsSize] = '\0';
    bool found = false;
    for (char* line = maps; !found && memFd >= 0 && *line;) {
        char* next = std::strchr(line, '\n');
        char* lineEnd = next ? next : line + std::strlen(line);
        unsigned long long start = 0;
        unsigned long long end = 0;
        // Four permission letters and the terminating NUL, which matches the "%4s" in the scan
        // below.
        char perms[5] = {};
        // Sanitizer shadow memory is reserved by the terabyte and holds no data.
        if (std::sscanf(line, "%llx-%llx %4s", &start, &end, perms) == 3 && perms[0] == 'r' &&
            perms[1] == 'w' && end - start <= (1ull << 30)) {
            // Successive chunks overlap by 64 bytes, so a probe cut by the end of one chunk is
            // whole in the next. The step is 1048576 - 64 = 1048512, which is also the last
            // position in a full chunk where a probe can start.
            for (unsigned long long at = start; !found && at < end;
                 at += sizeof chunk - ProbeLength) {
                const ssize_t got = ::pread(
                    memFd, chunk, std::min<unsigned long long>(sizeof chunk, end - at), off_t(at));
                // When pread returns -1, or fewer than 64 bytes, the condition is false at once
                // and nothing is compared, so leftovers of an earlier chunk are not searched
                // again.
                for (ssize_t p = 0; !found && p + ProbeLength <= got; ++p) {
                    qsizetype j = 0;
                    while (j < ProbeLength && chunk[p + j] == secretByte(ProbeOffset + j))
                        ++j;
                    found = j == ProbeLength;
                }
                // A short read means the end of the mapping or a page that cannot be read; either
                // way the scan moves on to the next mapping.
                if (got < ssize_t(sizeof chunk))
                    break;
            }
        }
        // After a last line with no line end this points at the closing NUL, which stops the outer
        // loop.
        line = next ? lineEnd + 1 : lineEnd;
    }
    // The copy the scan made of what it found must not be found by the next scan.
    std::memset(chunk, 0, sizeof chunk);
    if (mapsFd >= 0)
        ::close(mapsFd);
    if (memFd >= 0)
        ::close(memFd);
    // If /proc could not be read, the result would be false and would look like a wiped text, so
    // that case is reported as a failure of its own.
    EXPECT_TRUE(mapsFd >= 0 && memFd >= 0 && mapsSize > 0) << "cannot read this process's memory";
    return found;
}

using AbandonedTextTest = CommandsFixture;

TEST_F(AbandonedTextTest, IsWipedFromMemory)
{
    const QString abandoned = path(QStringLiteral("abandonne.sec"));
    {
        // The text is made and scrambled in the same buffer, so the clear bytes are overwritten in
        // place, and only scrambled ones are written to the file. The block ends the buffer's life
        // before the first scan.
        QByteArray scrambled(SecretLength, '\0');
        for (qsizetype i = 0; i < SecretLength; ++i)
            scrambled[i] = secretByte(i);
        Module1::CryptText(scrambled.data(), std::size_t(scrambled.size()));
        writeBytes(abandoned, scrambled + "\r\n");
    }
    protect(abandoned, QStringLiteral("pw"));
    // The starting point: with no copy left by the preparation, a copy found later can come only
    // from the Load.
    ASSERT_FALSE(memoryHoldsTheSecret());
    window.comm.choose(abandoned);
    // Set by a scan made while the message is up, when the document has been read but the Load is
    // not yet given up. It has to be true: if the scan could not find the text even then, not
    // finding it afterwards would prove nothing.
    bool heldWhileAsking = false;
    dialogs
        .message(Texts::DocumentHasPassword, Answer::Ok,
                 [&] { heldWhileAsking = memoryHoldsTheSecret(); })
        .cancelPrompt(Texts::AskPassword);

    commands.load();

    ASSERT_TRUE(heldWhileAsking) << "the scan does not find the document where it is";
    EXPECT_FALSE(memoryHoldsTheSecret());
}

// After a Load of a file that ends in "ab", what comes between it and a Save
// decides where the Save writes and what it ends with: only a Save to the file
// that was loaded writes its own last two bytes back; anything written
// elsewhere, from the panel or after Ouvrir ends in CR LF.
class LoadedEnding;

// One case of the LoadedEnding test: what to do between the Load and the Save, then the file and
// the ending to expect. The class is declared ahead of this struct because the step is a pointer
// to one of its methods, while the class itself takes this struct as its parameter.
struct Between {
    const char* name;
    void (LoadedEnding::*step)();
    const char* savedTo; // the file Save writes, by name
    const char* ending;
};

void PrintTo(const Between& between, std::ostream* out)
{
    *out << between.name;
}

// The steps are public so that the list of cases, which is outside the class, can take their
// addresses. Those that save from the panel check the file the panel wrote before the test goes on
// to its own Save.
class LoadedEnding : public CommandsFixture, public ::testing::WithParamInterface<Between> {
public:
    void SetUp() override
    {
        writeBytes(loaded, Module1::CryptText(QByteArray("un\ndeux")) + "ab");
        window.comm.choose(loaded);
        commands.load();
        ASSERT_TRUE(window.saveEnabled);
    }

    // Changes only the editor's text, so the ending kept by the Load still applies: the Save
    // writes the longer text followed by "ab".
    void edit() { window.text += QStringLiteral("\ntrois"); }
    // The plain and the protected panel save differ in what becomes current. After the plain one
    // the title still names charge.sec and the next Save writes "ab" there; after the protected
    // one the title names autre.sec, which ends in CR LF.
    void plainPanelSaveElsewhere() { panelSave("autre", false); }
    void protectedPanelSaveElsewhere() { panelSave("autre", true); }
    void panelSaveOverTheLoadedFile() { panelSave("charge", false); }
    // The editor now shows the file's bytes as they are on disk, with "ab" as part of the text.
    // The question is scripted here but is answered only when the test calls save().
    void openTheLoadedFile()
    {
        window.comm.choose(loaded);
        commands.open();
        // Opened as plain text, so Enregistrer asks before scrambling it.
        dialogs.message(Texts::ScramblePlainFile.arg(loaded), Answer::Yes);
    }
    void loadAnotherFile()
    {
        const QString other = path(QStringLiteral("autre.sec"));
        writeBytes(other, Module1::CryptText(QByteArray("autre")) + "cd");
        window.comm.choose(other);
        commands.load();
    }

    // Read from the editor when it is called, so the same expectation serves every step, even
    // those that edit or replace the text.
    QByteArray editorBytes() const { return DocumentCodePage::fromEditorText(window.text); }

private:
    void panelSave(const char* name, bool withPassword)
    {
        window.directory = temp.path();
        window.name = QString::fromUtf8(name);
        if (withPassword)
            dialogs.message(Texts::AskPutPassword, Answer::Yes)
                .type(Texts::AskNewPassword, QStringLiteral("pw"))
                .type(Texts::ConfirmNewPassword, QStringLiteral("pw"));
        else
            dialogs.message(Texts::AskPutPassword, Answer::No);
        panel.panelSave();
        // The panel is given the name without an extension and adds ".sec" itself.
        const QString written = path(QString::fromUtf8(name) + QStringLiteral(".sec"));
        EXPECT_EQ(readBytes(written).toHex().toStdString(),
                  securedBytes(editorBytes()).toHex().toStdString())
            << "a panel save ends in CR LF";
    }

    const QString loaded = path(QStringLiteral("charge.sec"));
};

TEST_P(LoadedEnding, OnlyASaveToTheLoadedFileWritesItsOwnLastTwoBytes)
{
    (this->*GetParam().step)();
    const QString target = path(QString::fromUtf8(GetParam().savedTo));
    // Save writes to the file the title names. A wrong title is caught here, before the Save could
    // write to another file.
    ASSERT_EQ(window.title(), target);

    commands.save();

    EXPECT_EQ(readBytes(target).toHex().toStdString(),
              (Module1::CryptText(editorBytes()) + GetParam().ending).toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    After, LoadedEnding,
    ::testing::Values(
        Between{"AnEdit", &LoadedEnding::edit, "charge.sec", "ab"},
        Between{"APlainPanelSaveElsewhere", &LoadedEnding::plainPanelSaveElsewhere, "charge.sec",
                "ab"},
        Between{"AProtectedPanelSaveElsewhere", &LoadedEnding::protectedPanelSaveElsewhere,
                "autre.sec", "\r\n"},
        Between{"APanelSaveOverTheLoadedFile", &LoadedEnding::panelSaveOverTheLoadedFile,
                "charge.sec", "\r\n"},
        Between{"OuvrirOfTheLoadedFile", &LoadedEnding::openTheLoadedFile, "charge.sec", "\r\n"},
        Between{"ALoadOfAnotherFile", &LoadedEnding::loadAnotherFile, "autre.sec", "cd"}),
    CaseName());

class OpenTest : public CommandsFixture {};

TEST_F(OpenTest, ShowsAPlainFileAsItIsAndLeavesTheSecuredDocumentState)
{
    state.DocPath = QStringLiteral("/earlier.sec");
    state.PassWord = QStringLiteral("verifier");
    const QString plain = path(QStringLiteral("notes.txt"));
    writeBytes(plain, QByteArray("ligne 1\r\nligne 2\r\n"));
    // Open sets the filter of the shared file dialog but leaves its title alone, whereas Load sets
    // both. The title put here shows the difference.
    window.comm.setDialogTitle(QStringLiteral("kept title"));
    window.comm.choose(plain);

    commands.open();

    EXPECT_EQ(window.title(), plain);
    // The closing CR LF is part of a plain file's text and shows as a last "\n"; Load would have
    // dropped those two bytes.
    EXPECT_EQ(window.text, QStringLiteral("ligne 1\nligne 2\n"));
    EXPECT_FALSE(window.saveEnabled);
    EXPECT_EQ(state.DocPath, QStringLiteral("/earlier.sec"));
    EXPECT_EQ(state.PassWord, QStringLiteral("verifier"));
    EXPECT_EQ(window.comm.filter(), Texts::OpenFilter);
    EXPECT_EQ(window.comm.dialogTitle(), QStringLiteral("kept title"));
}

TEST_F(OpenTest, CancelOrUnreadableFileLeavesTheWindowUntouched)
{
    // Not the default title, because a Load that ends this way puts the default back while Open
    // must leave the title as it was. The test covers both a cancelled dialog and a missing file.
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

// A plain file that Ouvrir showed turns into scrambled bytes only once the user
// says so; once written it is a secured document, and the next Save asks nothing.
TEST_F(SaveTest, OverAPlainFileAsksFirstAndWritesTheScrambledTextOnlyOnOui)
{
    // A protected document is loaded first so that the state holds a verifier when the plain file
    // is opened. The check of the store further down then shows that the Save did not record that
    // password for b.txt.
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
    const QString question = Texts::ScramblePlainFile.arg(plain);
    EXPECT_TRUE(question.contains(QStringLiteral("« ") + plain + QStringLiteral(" »")));
    EXPECT_TRUE(question.contains(QStringLiteral("plus lisible comme texte ordinaire")));

    dialogs.message(question, Answer::No);
    commands.save();
    EXPECT_TRUE(dialogs.finished());
    EXPECT_EQ(dialogs.lastButtons, UserDialogs::Buttons::YesNoDefaultNo) << "Enter answers Non";
    EXPECT_EQ(readBytes(plain), QByteArray("plain")) << "Non writes nothing";

    dialogs.message(question, Answer::Yes);
    commands.save();
    EXPECT_TRUE(dialogs.finished());
    // The literal is split after \xE9 because a hexadecimal escape takes in every hexadecimal
    // digit that follows, and the "d" of "dit" is one. The editor's "\n" is written as CR LF.
    EXPECT_EQ(readBytes(plain), securedBytes("\xE9"
                                             "dit\xE9\r\nici"));
    EXPECT_EQ(window.title(), plain);
    EXPECT_TRUE(store.read(plain).verifier.isEmpty()) << "Save never touches the store";
    EXPECT_FALSE(QFile::exists(plain + QStringLiteral(".sec")));

    // No answer is scripted for this second Save: the first one made the file a secured document,
    // so the question must not come back.
    window.text = QStringLiteral("encore");
    commands.save();
    EXPECT_EQ(readBytes(plain), securedBytes("encore"));
}

// The question belongs to the file Ouvrir showed, not to a name: the document
// Charger loaded back, and the same path loaded after it was opened, ask nothing.
TEST_F(SaveTest, ALoadedDocumentIsWrittenWithoutTheQuestion)
{
    // The same path is first opened as a plain file and then loaded. The Load has to clear what
    // Open noted about it, or the Save would ask its question about a document that is already
    // scrambled.
    const QString doc = path(QStringLiteral("a.sec"));
    writeSecured(doc, QByteArray("secured"));
    window.comm.choose(doc);
    commands.open();
    window.comm.choose(doc);
    commands.load();
    window.text = QStringLiteral("neuf");
    commands.save();
    EXPECT_EQ(readBytes(doc), securedBytes("neuf"));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u'|').toStdString();
}

// Characters with no code in the page are written as "?" only once the user
// knows: how many, and the first of them with its number.
TEST_F(SaveTest, CharactersThePageCannotKeepAreSavedAsQuestionMarksOnlyOnOui)
{
    const QString doc = path(QStringLiteral("a.sec"));
    writeSecured(doc, QByteArray("avant"));
    window.comm.choose(doc);
    commands.load();
    // In the first case the "?" typed by the user is not counted, only the Ω. In the second the
    // count is 3: the emoji is one character although it takes two UTF-16 units, and U+2028 is not
    // counted because it has a byte to go to, a lone LF. That LF is also why the expected file is
    // built from CryptText of the exact bytes.
    const struct {
        QString text;
        QString message;
        QByteArray saved;
    } cases[] = {
        {QStringLiteral("r\u00E9sistance \u03A9 ?"),
         QStringLiteral("Le texte contient un caractère que les documents .sec ne peuvent pas "
                        "garder : « Ω » (U+03A9). Il sera enregistré comme « ? ».\n\n"
                        "Enregistrer quand même ?"),
         "r\xE9sistance ? ?"},
        {QStringLiteral("\U0001F600 \u4E2D\u2028\u03A9"),
         QStringLiteral("Le texte contient 3 caractères que les documents .sec ne peuvent pas "
                        "garder, le premier étant « \U0001F600 » (U+1F600). Ils seront "
                        "enregistrés comme « ? ».\n\nEnregistrer quand même ?"),
         "? ?\n?"},
    };
    for (const auto& c : cases) {
        window.text = c.text;
        dialogs.message(c.message, Answer::No);
        commands.save();
        EXPECT_EQ(dialogs.lastIcon, UserDialogs::Icon::Warning);
        EXPECT_EQ(readBytes(doc), securedBytes("avant")) << "Non writes nothing";
        EXPECT_EQ(window.savedTexts, 0) << "the edits are still unsaved";
        dialogs.message(c.message, Answer::Yes);
        commands.save();
        EXPECT_TRUE(dialogs.finished());
        EXPECT_EQ(window.savedTexts, 1);
        // Both the counter and the file are put back for the next case, whose refused Save expects
        // to find 0 and "avant" again.
        window.savedTexts = 0;
        EXPECT_EQ(readBytes(doc), Module1::CryptText(c.saved) + "\r\n");
        writeSecured(doc, QByteArray("avant"));
    }
}

TEST_F(SaveTest, DefaultTitleWritesNothingAndPointsToSaveAs)
{
    // The default title would be a relative path if Save took it for one, and the file would land
    // in the current directory. That directory is therefore the temporary one during the Save. It
    // belongs to the whole process, so it is put back before the checks.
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
    // Two ways for a write to fail: the target is a directory, then its parent directory does not
    // exist. Setting the title is enough to choose the target, so no Load is needed.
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

// A long Load or Save the user cancels, at every step it reports: the read
// (one step for each part of the file read), the text built (one for each
// slice), the save (one for each piece of the editor's text). Nothing goes on
// after the step that was cancelled.
class CancelledWorkTest : public CommandsFixture {
protected:
    // A document read in 24 parts and built in 3 slices.
    static QByteArray largeText()
    {
        QByteArray text;
        // Goes on until the text has at least 3 × 1048576 = 3145728 bytes, ending on a whole line.
        // The numbered lines all differ, so a part lost, repeated or out of order would show in
        // the comparison.
        for (int line = 0; text.size() < (3 << 20); ++line)
            text += "ligne " + QByteArray::number(line) + " \xE9t\xE9\r\n";
        return text;
    }
};

TEST_F(CancelledWorkTest, ALoadCancelledAtAnyStepChangesNothing)
{
    const QString earlier = path(QStringLiteral("avant.sec"));
    writeSecured(earlier, QByteArray("texte d'avant"));
    window.comm.choose(earlier);
    commands.load();
    const QString doc = path(QStringLiteral("grand.sec"));
    writeSecured(doc, largeText());
    window.comm.choose(doc);
    // A full run with no cancel counts the steps, so the loop below can cancel at each of them in
    // turn. The earlier document is then loaded again to be what every cancelled Load must leave
    // in place.
    window.advances = 0;
    commands.load();
    const int steps = window.advances;
    window.comm.choose(earlier);
    commands.load();
    ASSERT_GT(steps, 20);
    const DocumentState before = state;
    for (int at = 1; at <= steps; ++at) {
        window.advances = 0;
        window.cancelAt = at;
        window.comm.choose(doc);
        commands.load();
        // Equal to `at` only if no step was reported after the cancelled one. The title stays that
        // of the earlier document, unlike after a cancelled file dialog or password prompt, which
        // bring back the default.
        EXPECT_EQ(window.advances, at) << "the Load goes on after a cancel at " << at;
        EXPECT_EQ(window.text, QStringLiteral("texte d'avant")) << "cancelled at " << at;
        EXPECT_EQ(window.title(), earlier) << "cancelled at " << at;
        EXPECT_EQ(state.DocPath, before.DocPath) << "cancelled at " << at;
        EXPECT_EQ(state.LineEndPath, before.LineEndPath) << "cancelled at " << at;
        EXPECT_EQ(state.LineEnd, before.LineEnd) << "cancelled at " << at;
        ASSERT_TRUE(dialogs.finished()) << "a cancel shows nothing";
    }
    // With 0 nothing is cancelled. This last Load shows that the many cancelled ones left nothing
    // behind that would spoil a complete one.
    window.cancelAt = 0;
    window.comm.choose(doc);
    commands.load();
    EXPECT_EQ(DocumentCodePage::fromEditorText(window.text), largeText());
    EXPECT_GE(window.piecesSet, 3);
}

TEST_F(CancelledWorkTest, AnOpenCancelledAtAnyStepChangesNothing)
{
    const QString plain = path(QStringLiteral("grand.txt"));
    writeBytes(plain, largeText());
    window.text = QStringLiteral("texte d'avant");
    window.setTitle(QStringLiteral("titre d'avant"));
    window.comm.choose(plain);
    commands.open();
    const int steps = window.advances;
    ASSERT_GT(steps, 20);
    for (int at = 1; at <= steps; ++at) {
        window.text = QStringLiteral("texte d'avant");
        window.setTitle(QStringLiteral("titre d'avant"));
        // The full run that counted the steps recorded the file as the plain one on show, so this
        // is cleared, or the check that a cancelled Open leaves it empty could not hold.
        state.PlainPath.clear();
        window.advances = 0;
        window.cancelAt = at;
        window.comm.choose(plain);
        commands.open();
        EXPECT_EQ(window.advances, at) << "Ouvrir goes on after a cancel at " << at;
        EXPECT_EQ(window.text, QStringLiteral("texte d'avant")) << "cancelled at " << at;
        EXPECT_EQ(window.title(), QStringLiteral("titre d'avant")) << "cancelled at " << at;
        EXPECT_TRUE(state.PlainPath.isEmpty()) << "cancelled at " << at;
        ASSERT_TRUE(dialogs.finished()) << "a cancel shows nothing";
    }
}

TEST_F(CancelledWorkTest, ASaveCancelledAtAnyStepLeavesTheEarlierFileWhole)
{
    const QString doc = path(QStringLiteral("a.sec"));
    writeSecured(doc, QByteArray("avant"));
    window.comm.choose(doc);
    commands.load();
    window.text = QString(400, u'x');
    window.pieceSize = 7;
    // The number of pieces rounded up: 406 / 7 = 58, that is 57 pieces of 7 characters and one of
    // a single character. The loop therefore also cancels at the very last piece.
    const int steps = (400 + 6) / 7;
    for (int at = 1; at <= steps; ++at) {
        window.advances = 0;
        window.cancelAt = at;
        commands.save();
        EXPECT_EQ(readBytes(doc), securedBytes("avant")) << "cancelled at " << at;
        // The directory must hold a.sec and nothing else, so a cancelled Save may not leave a
        // partly written file beside it either.
        EXPECT_EQ(filesIn(temp.path()), QStringList{QStringLiteral("a.sec")})
            << "cancelled at " << at;
        EXPECT_EQ(window.savedTexts, 0) << "cancelled at " << at;
        ASSERT_TRUE(dialogs.finished()) << "a cancel shows nothing";
    }
    window.cancelAt = 0;
    commands.save();
    EXPECT_EQ(readBytes(doc), securedBytes(QByteArray(400, 'x')));
    EXPECT_EQ(window.savedTexts, 1);
}

} // namespace
