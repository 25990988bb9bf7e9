// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentFiles.h"
#include "CaseName.h"
#include "ChildTest.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "Module1.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace DocumentFiles;

// The result holds 256 × times bytes, and the byte at index i has the value i % 256: three rounds
// give 768 bytes, 4096 rounds give 1 MiB. The order is fixed, so two calls give the same data.
QByteArray everyByteRepeated(int times)
{
    QByteArray bytes;
    for (int t = 0; t < times; ++t) {
        // The counter is an int because one of 8 bits would wrap before reaching 256 and the loop
        // would not end.
        for (int b = 0; b < 256; ++b)
            bytes.append(static_cast<char>(b));
    }
    return bytes;
}

// GoogleTest builds a new fixture object for each test and each parameter, so every run has its
// own m_dir and the fixed file names below cannot meet.
class DocumentFilesTest : public ::testing::Test {
protected:
    // A name may go through a subfolder, as "real/target.sec" does, but the test has to make that
    // folder first.
    QString file(const QString& name) const { return m_dir.file(name); }
    TempDir m_dir;
};

TEST_F(DocumentFilesTest, EmptyTextIsWrittenAsCrLfAndReadsBackEmpty)
{
    const QString path = file(QStringLiteral("empty.sec"));
    ASSERT_TRUE(writeSecuredDocument(path, QByteArray()).ok);
    // No text bytes plus the default line end make a file of two bytes, which is also the shortest
    // that a secured read accepts.
    EXPECT_EQ(readBytes(path), QByteArray("\r\n"));
    const ReadResult read = readSecuredDocument(path);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.bytes.isEmpty());
}

TEST_F(DocumentFilesTest, EveryByteValueRoundTripsAndTheFileIsTextPlusPlainCrLf)
{
    const QByteArray text = everyByteRepeated(3); // longer than two periods
    const QString path = file(QStringLiteral("all.sec"));
    ASSERT_TRUE(writeSecuredDocument(path, text).ok);

    const QByteArray onDisk = readBytes(path);
    // 768 bytes of text make a file of 770. A wrong size stops the test here, because the two
    // slices below only separate text from line end when it holds.
    ASSERT_EQ(onDisk.size(), text.size() + 2);
    // A round trip alone would also pass if both writing and reading left the text unscrambled, so
    // the stored bytes are compared with the scrambler's own result.
    EXPECT_EQ(onDisk.left(text.size()), Module1::CryptText(text));
    EXPECT_EQ(onDisk.right(2), QByteArray("\r\n"));

    const ReadResult read = readSecuredDocument(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, text);
}

// `content` is the raw file, line end included, and `text` is what a read must return. When `ok`
// is false, `text` is not looked at.
struct ShortFileCase {
    QByteArray content;
    bool ok;
    QByteArray text;
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside the type.
// Hex keeps scrambled bytes readable in a failure message.
void PrintTo(const ShortFileCase& c, std::ostream* os)
{
    *os << (c.content.isEmpty() ? "empty" : c.content.toHex(' ').toStdString());
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SecuredDocumentLength : public DocumentFilesTest,
                              public ::testing::WithParamInterface<ShortFileCase> {};

TEST_P(SecuredDocumentLength, DropsTheLastTwoBytesWhateverTheyAre)
{
    const ShortFileCase& c = GetParam();
    const QString path = file(QStringLiteral("short.sec"));
    // The raw bytes are put on disk directly, since writeSecuredDocument would add a line end of
    // its own and could not make a file this short.
    writeBytes(path, c.content);
    const ReadResult read = readSecuredDocument(path);
    // This must stop the test on a mismatch: the branches below follow the expected result and
    // would check the wrong fields.
    ASSERT_EQ(read.ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(read.bytes, c.text);
    } else {
        EXPECT_EQ(read.error.kind, FileError::Kind::TooShort);
        EXPECT_EQ(read.error.path, path);
        EXPECT_TRUE(read.bytes.isEmpty());
    }
}

// Sizes 0 and 1 are refused and size 2 gives an empty text. In the last row the file has four
// bytes: the scrambled "c" goes with the "\r", and the two left must still unscramble to "ab".
INSTANTIATE_TEST_SUITE_P(
    Files, SecuredDocumentLength,
    ::testing::Values(ShortFileCase{QByteArray(), false, {}},
                      ShortFileCase{QByteArray("\n"), false, {}},
                      ShortFileCase{QByteArray("xy"), true, QByteArray()},
                      // The stored line end is not checked: any two last bytes go.
                      ShortFileCase{Module1::CryptText(QByteArray("abc")) + "xy", true, "abc"},
                      ShortFileCase{Module1::CryptText(QByteArray("abc")) + "\r", true, "ab"}));

// The last two bytes of any file, at any length around the scrambler's period,
// come back from an unscrambled read as they are on disk, and the text written
// with them is the same file again; written without them it ends in CR LF.
TEST_F(DocumentFilesTest, StoredLineEndIsTheFilesOwnLastTwoBytesAndWritesItBack)
{
    // The pair of null bytes is built by count, because a literal "\0\0" would be read as a C
    // string and give an empty array.
    const QByteArray ends[] = {"\r\n", "\n\n", QByteArray(2, '\0'), "ab", "\xFF\xA5"};
    // Counting from zero, a length of P - 2 puts the line end on the last two places of a period,
    // P - 1 puts it across the boundary, and P puts it at the start of the next period. Length 0
    // leaves a file that is only a line end.
    const qsizetype lengths[] = {
        0, 1, Module1::P - 2, Module1::P - 1, Module1::P, 3 * Module1::P + 7};
    const QString path = file(QStringLiteral("own.sec"));
    const QString copy = file(QStringLiteral("copy.sec"));
    for (const QByteArray& end : ends) {
        for (const qsizetype length : lengths) {
            SCOPED_TRACE(end.toHex().toStdString() + " after " + std::to_string(length));
            // The first part is arbitrary data standing where scrambled text would be, so the read
            // has to unscramble bytes that no save produced.
            const QByteArray onDisk = everyByteRepeated(4).left(length) + end;
            writeBytes(path, onDisk);
            const SecuredDocument read = readSecuredDocumentWithLineEnd(path);
            ASSERT_TRUE(read.text.ok);
            EXPECT_EQ(read.lineEnd.toHex(), end.toHex());

            // Getting the same file back needs both halves: scrambling must undo the unscrambling
            // for these bytes, and the line end must be stored as given.
            ASSERT_TRUE(writeSecuredDocument(copy, read.text.bytes, read.lineEnd).ok);
            EXPECT_EQ(readBytes(copy).toHex(), onDisk.toHex());
            // Without the third argument the line end read earlier is not carried over, even
            // though `copy` already ends with it.
            ASSERT_TRUE(writeSecuredDocument(copy, read.text.bytes).ok);
            EXPECT_EQ(readBytes(copy).toHex(), (onDisk.left(length) + "\r\n").toHex());
        }
    }
    // With fewer than two bytes there is no whole line end, and the single byte "x" must not be
    // handed out as part of one.
    for (const QByteArray& tooShort : {QByteArray(), QByteArray("x")}) {
        writeBytes(path, tooShort);
        const SecuredDocument read = readSecuredDocumentWithLineEnd(path);
        EXPECT_FALSE(read.text.ok);
        EXPECT_TRUE(read.lineEnd.isEmpty());
    }
}

TEST_F(DocumentFilesTest, SameTextGivesTheSameFileWhateverItsName)
{
    // The text ends with its own CR LF, which is scrambled with the rest; the file then has a
    // second, plain one after it.
    const QByteArray text("Deux lignes\r\net une fin\r\n");
    const QString first = file(QStringLiteral("one.sec"));
    const QString second = file(QStringLiteral("other name.sec"));
    ASSERT_TRUE(writeSecuredDocument(first, text).ok);
    ASSERT_TRUE(writeSecuredDocument(second, text).ok);
    const QByteArray firstBytes = readBytes(first);
    EXPECT_EQ(firstBytes, readBytes(second));
    // Saving over an existing file must not let its former contents affect the new bytes.
    ASSERT_TRUE(writeSecuredDocument(first, text).ok);
    EXPECT_EQ(readBytes(first), firstBytes);
    // The inner CR LF is scrambled like any other character.
    EXPECT_FALSE(firstBytes.left(text.size()).contains("\r\n"));
}

TEST_F(DocumentFilesTest, PlainReadReturnsEveryByteUnchanged)
{
    // These 267 bytes include nulls and lone CR and LF characters, so a read that stopped at a
    // null or converted line ends would be caught.
    const QByteArray content = everyByteRepeated(1) + "last line\r\n";
    const QString path = file(QStringLiteral("plain.txt"));
    writeBytes(path, content);
    const ReadResult read = readPlainDocument(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, content);

    // An empty plain file is a valid document, while a secured read refuses the same zero bytes as
    // too short.
    const QString empty = file(QStringLiteral("empty.txt"));
    writeBytes(empty, QByteArray());
    const ReadResult emptyRead = readPlainDocument(empty);
    ASSERT_TRUE(emptyRead.ok);
    EXPECT_TRUE(emptyRead.bytes.isEmpty());
}

enum class Operation { ReadSecured, ReadPlain, WriteSecured };

// Rows that leave out `kind` expect an error reported by the system; the others name the kind
// themselves.
struct FailureCase {
    const char* name;
    Operation operation;
    const char* path; // relative to the test directory, which holds a folder "folder"
    FileError::Kind kind = FileError::Kind::System;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocumentFileFailure : public DocumentFilesTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DocumentFileFailure, CarriesThePathAndTheSystemsReason)
{
    const FailureCase& c = GetParam();
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = file(QString::fromUtf8(c.path));
    FileError error;
    // Starting from true means that an operation which no branch handles fails the test instead of
    // passing as an expected error.
    bool ok = true;
    // Reads and writes return different types, so each branch copies the outcome into `ok` and
    // `error` for the common checks below.
    switch (c.operation) {
    case Operation::ReadSecured: {
        const ReadResult r = readSecuredDocument(path);
        ok = r.ok;
        error = r.error;
        EXPECT_TRUE(r.bytes.isEmpty());
        break;
    }
    case Operation::ReadPlain: {
        const ReadResult r = readPlainDocument(path);
        ok = r.ok;
        error = r.error;
        EXPECT_TRUE(r.bytes.isEmpty());
        break;
    }
    case Operation::WriteSecured: {
        const WriteResult r = writeSecuredDocument(path, QByteArray("text"));
        ok = r.ok;
        error = r.error;
        break;
    }
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.path, path);
    // A system error explains itself through its reason text, whereas a path that is not a regular
    // file is described by the sort of node found.
    if (c.kind == FileError::Kind::System) {
        EXPECT_FALSE(error.reason.isEmpty());
    } else {
        EXPECT_EQ(error.node, FileError::Node::Folder);
    }
    // This matters most for the write aimed at the folder itself, which must not have put a file
    // in its place.
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("folder"))).isDir());
}

// The folder "nowhere" is never made, so the last row also shows that a save does not create
// missing parent folders.
INSTANTIATE_TEST_SUITE_P(
    Paths, DocumentFileFailure,
    ::testing::Values(FailureCase{"ReadMissingSecured", Operation::ReadSecured, "missing.sec"},
                      FailureCase{"ReadMissingPlain", Operation::ReadPlain, "missing.txt"},
                      FailureCase{"ReadDirectorySecured", Operation::ReadSecured, "folder",
                                  FileError::Kind::NotRegular},
                      FailureCase{"ReadDirectoryPlain", Operation::ReadPlain, "folder",
                                  FileError::Kind::NotRegular},
                      FailureCase{"WriteOverDirectory", Operation::WriteSecured, "folder",
                                  FileError::Kind::NotRegular},
                      FailureCase{"WriteIntoMissingDirectory", Operation::WriteSecured,
                                  "nowhere/doc.sec"}),
    CaseName());

struct LinkCase {
    const char* name;
    bool relativeTarget;
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class SymbolicLinkTarget : public DocumentFilesTest,
                           public ::testing::WithParamInterface<LinkCase> {};

// The save has to follow the link. One that renamed a new file onto the link's own path would
// leave a regular file there and the target unchanged.
TEST_P(SymbolicLinkTarget, WritesTheTargetAndKeepsTheLink)
{
    const LinkCase& c = GetParam();
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    const QString target = file(QStringLiteral("real/target.sec"));
    const QString link = file(QStringLiteral("link.sec"));
    // In the dangling cases the target's folder exists but the target does not, so the save
    // through the link has to create it.
    if (c.targetExists)
        writeBytes(target, QByteArray("old contents\r\n"));
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory of the process.
    ASSERT_TRUE(QFile::link(c.relativeTarget ? QStringLiteral("real/target.sec") : target, link));

    const WriteResult written = writeSecuredDocument(link, QByteArray("new text"));
    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The target is read by its own path first, which shows where the text went; the read through
    // the link comes after.
    EXPECT_EQ(readBytes(target), Module1::CryptText(QByteArray("new text")) + "\r\n");
    const ReadResult read = readSecuredDocument(link);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, QByteArray("new text"));
}

INSTANTIATE_TEST_SUITE_P(Links, SymbolicLinkTarget,
                         ::testing::Values(LinkCase{"Absolute", false, true},
                                           LinkCase{"Relative", true, true},
                                           LinkCase{"Dangling", false, false},
                                           LinkCase{"DanglingRelative", true, false}),
                         CaseName());

TEST_F(DocumentFilesTest, OverwriteKeepsTheFilesMode)
{
    // None of these is 0644, the mode a new file usually gets under a umask of 022, so a
    // replacement left with that default would fail in each round.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0664)}) {
        const QString path = file(QStringLiteral("mode.sec"));
        writeBytes(path, QByteArray("old\r\n"));
        ASSERT_TRUE(setMode(path, mode));
        ASSERT_TRUE(writeSecuredDocument(path, QByteArray("new")).ok);
        EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        QFile::remove(path);
    }
}

// Runs the save in a child process, as user "nobody" when we are root, so that
// file modes are honoured.
ChildTest::Run saveInChild(const QString& path, const QByteArray& text,
                           const QStringList& helperOptions = {})
{
    // The options go before the path, and the text is passed separately. The tests expect exit
    // code 0 for a save and 1 for a refused one, with a message in the output.
    return ChildTest::runSave(QStringLiteral(SECURED_WRITE_HELPER),
                              helperOptions + QStringList{path}, text);
}

// The modes apply to the folder "docs" and to the document in it; `saves` tells whether the child
// is expected to succeed.
struct PermissionCase {
    const char* name;
    mode_t directoryMode;
    mode_t fileMode;
    bool saves;
};

void PrintTo(const PermissionCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnprivilegedSave : public DocumentFilesTest,
                         public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(UnprivilegedSave, SavesOrLeavesThePreviousFileWhole)
{
    const PermissionCase& c = GetParam();
    // The unprivileged user must be able to reach the document's folder.
    ASSERT_TRUE(setMode(m_dir.path(), 0755));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("docs")));
    const QString folder = file(QStringLiteral("docs"));
    const QString path = file(QStringLiteral("docs/doc.sec"));
    const QByteArray previous = Module1::CryptText(QByteArray("previous text")) + "\r\n";
    writeBytes(path, previous);
    ASSERT_TRUE(setMode(path, c.fileMode));
    // The folder's mode comes last, since a folder at 0555 would keep an ordinary user from
    // creating the document in it.
    ASSERT_TRUE(setMode(folder, c.directoryMode));

    const ChildTest::Run run = saveInChild(path, QByteArray("replacement"));
    // The folder is opened up again before any assertion can end the test, so that it can be
    // listed below and emptied afterwards.
    EXPECT_TRUE(setMode(folder, 0755));
    if (c.saves) {
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
        EXPECT_EQ(readBytes(path), Module1::CryptText(QByteArray("replacement")) + "\r\n");
    } else {
        ASSERT_EQ(run.exitCode, 1) << "the save must fail and say why";
        EXPECT_FALSE(run.output.isEmpty());
        EXPECT_EQ(readBytes(path), previous);
    }
    // Hidden files are listed too, because a temporary file may have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.sec"})
        << "no temporary file may be left behind";
}

// A folder the user may write in but not list (a drop box): a new document is
// made there all the same, and nothing else is left.
TEST_F(DocumentFilesTest, ANewDocumentGoesIntoAFolderThatCannotBeRead)
{
    ASSERT_TRUE(setMode(m_dir.path(), 0755));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("boite")));
    const QString folder = file(QStringLiteral("boite"));
    const QString path = file(QStringLiteral("boite/doc.sec"));
    // 0333 allows creating and reaching entries but not listing them, so a save that had to open
    // the folder for reading would fail here.
    ASSERT_TRUE(setMode(folder, 0333));

    const ChildTest::Run run = saveInChild(path, QByteArray("déposé"));
    EXPECT_TRUE(setMode(folder, 0755));
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_EQ(readBytes(path), Module1::CryptText(QByteArray("déposé")) + "\r\n");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.sec"});
}

// In the "ReadOnlyFile" row the folder would allow a rename over the document, yet the save must
// fail: the file's own mode decides.
INSTANTIATE_TEST_SUITE_P(
    Modes, UnprivilegedSave,
    ::testing::Values(PermissionCase{"WritableEverywhere", 0777, 0666, true},
                      // Only a direct write can save here: no new file can be made.
                      PermissionCase{"WritableFileInReadOnlyFolder", 0555, 0666, true},
                      PermissionCase{"ReadOnlyFile", 0777, 0444, false},
                      PermissionCase{"ReadOnlyFileInReadOnlyFolder", 0555, 0444, false}),
    CaseName());

TEST_F(DocumentFilesTest, SaveThatFailsMidwayLeavesThePreviousFileWhole)
{
    // A file-size limit smaller than the new document makes the write fail after
    // part of it is on disk, as a full disk would.
    const QString path = file(QStringLiteral("big.sec"));
    // The previous file has 1026 bytes, far below the limit of 65536 used later, while the new
    // text of 1048576 bytes goes well past it.
    const QByteArray previous = Module1::CryptText(everyByteRepeated(4)) + "\r\n";
    writeBytes(path, previous);
    ASSERT_TRUE(setMode(path, 0666));
    ASSERT_TRUE(setMode(m_dir.path(), 0777));
    // The saving user's own file, which is replaced, not written in place.
    if (runningAsRoot()) {
        // Only root can give a file away. Without root the child runs as the test's own user, who
        // owns the file already.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }

    const QByteArray large = everyByteRepeated(4096); // 1 MiB
    const ChildTest::Run run =
        saveInChild(path, large, {QStringLiteral("--max-file-size"), QStringLiteral("65536")});
    ASSERT_EQ(run.exitCode, 1) << "the save must fail and say why";
    EXPECT_FALSE(run.output.isEmpty());
    EXPECT_EQ(readBytes(path), previous);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.sec"});

    // Without the limit the same save goes through.
    const ChildTest::Run unlimited = saveInChild(path, large);
    // Success here shows that the first failure came from the size limit and not from the modes or
    // the owner.
    ASSERT_EQ(unlimited.exitCode, 0) << qPrintable(unlimited.output);
    EXPECT_EQ(readSecuredDocument(path).bytes, large);
}

} // namespace

namespace {

// A file that the saving user may write but whose owner or group a new file of
// theirs could not have: it is written in place and keeps both.
struct KeptOwnerCase {
    const char* name;
    // With owner 0 the file belongs to someone else. With owner 65534 and group 0 the user owns it
    // but is not in its group, so could not give that group to a new file.
    uid_t owner;
    gid_t group;
};

void PrintTo(const KeptOwnerCase& c, std::ostream* os)
{
    *os << c.name;
}

class OwnerThatCannotBeKept : public DocumentFilesTest,
                              public ::testing::WithParamInterface<KeptOwnerCase> {};

TEST_P(OwnerThatCannotBeKept, IsWrittenInPlace)
{
    // Changing the owner and then saving as a different user both need root, so the test is
    // skipped otherwise.
    if (!runningAsRoot())
        GTEST_SKIP() << "needs a second user";
    const KeptOwnerCase& c = GetParam();
    setMode(m_dir.path(), 0777);
    const QString path = file(QStringLiteral("partage.sec"));
    writeBytes(path, Module1::CryptText(QByteArray("texte d'avant")) + "\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, c.group), 0);
    setMode(path, 0666);
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    const ChildTest::Run run = saveInChild(path, QByteArray("texte d'après"));

    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_EQ(readBytes(path), Module1::CryptText(QByteArray("texte d'après")) + "\r\n");
    struct stat after = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    // The same inode proves that the existing file was written into; a new file renamed over it
    // would have another number, even with the same owner and mode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(modeOf(path), mode_t(0666));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("partage.sec")});
}

// The save runs as user and group 65534, in no other group.
INSTANTIATE_TEST_SUITE_P(Owners, OwnerThatCannotBeKept,
                         ::testing::Values(KeptOwnerCase{"AnotherUsers", 0, 0},
                                           KeptOwnerCase{"OwnButAnotherGroups", 65534, 0}),
                         CaseName());

} // namespace
