// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordStore.h"

#include "Argon2Verifier.h"
#include "ChildTest.h"
#include "FileBytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <sodium.h>
#include <unistd.h>

namespace {

// Exercises a settings file that maps document paths to Argon2 verifiers: write() hashes a
// password under the path's encoded key, read() returns that text or an error, and the static
// verify() compares a typed password with it. Tests that need a file get a fresh temporary
// directory through the fixture, while those on keys, cost bounds and the default location use the
// static functions alone. Several tests rewrite the file's bytes between two calls on one store
// object, so a read must reflect what is on disk at that moment. A result that is ok with an empty
// verifier means the document has no password, which differs from a failed read.
class PasswordStoreTest : public ::testing::Test {
protected:
    TempDir temp;
    // Must stay below temp: members are initialised in declaration order, and this initialiser
    // calls temp.storePath().
    PasswordStore store{temp.storePath()};
};

// One password goes the whole way: hashed and recorded, read back, then compared with near misses.
TEST_F(PasswordStoreTest, RecordsAVerifierThatOpensOnlyWithTheExactPassword)
{
    ASSERT_TRUE(store.write(QStringLiteral("/docs/a.sec"), QStringLiteral("Été 2026!")).ok);
    const PasswordStore::Value value = store.read(QStringLiteral("/docs/a.sec"));
    ASSERT_TRUE(value.ok);
    EXPECT_TRUE(value.verifier.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(value.verifier.contains(QStringLiteral("Été")));
    // Only the ASCII tail is searched for, because its bytes are the same in Latin-1 and UTF-8,
    // whereas É has a different form in each.
    EXPECT_FALSE(readBytes(temp.storePath()).contains("2026!"));

    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("Été 2026!"), value.verifier));
    // The near misses are a change of case, a missing last character, a trailing space and nothing
    // at all, so any trimming or case folding before the hash would show here.
    for (const char* wrong : {"été 2026!", "Été 2026", "Été 2026! ", ""})
        EXPECT_FALSE(PasswordStore::verify(QString::fromUtf8(wrong), value.verifier)) << wrong;
}

// Taking a password off is a write of the empty string, which must replace the old verifier and
// not leave it in force.
TEST_F(PasswordStoreTest, EmptyPasswordRecordsTheEmptyValueAndReplacesAnEarlierOne)
{
    const QString doc = QStringLiteral("/docs/a.sec");
    ASSERT_TRUE(store.write(doc, QStringLiteral("secret")).ok);
    ASSERT_TRUE(store.write(doc, QString()).ok);
    const PasswordStore::Value value = store.read(doc);
    ASSERT_TRUE(value.ok);
    EXPECT_TRUE(value.verifier.isEmpty());
    // An empty verifier matches nothing, not even the empty password. Callers therefore have to
    // test for emptiness to learn that there is no password, since verify() will not tell them.
    EXPECT_FALSE(PasswordStore::verify(QString(), value.verifier));
}

// Absence is not an error: the answer has the same shape as an entry recorded with an empty
// password.
TEST_F(PasswordStoreTest, MissingStoreOrEntryReadsAsNoPassword)
{
    const PasswordStore::Value value = store.read(QStringLiteral("/nowhere.sec"));
    EXPECT_TRUE(value.ok);
    EXPECT_TRUE(value.verifier.isEmpty());
    EXPECT_FALSE(QFile::exists(temp.storePath())) << "reading must not create the store";
}

// Paths that a settings file would fold into one key if they were used raw.
TEST_F(PasswordStoreTest, EveryDistinctPathStringHasItsOwnEntry)
{
    // Neighbouring entries differ by a doubled, leading or trailing slash, by case, by
    // backslashes, or by a literal %2F that could be mistaken for an encoded slash. The rest carry
    // characters with a meaning in INI syntax, and General is a section name that Qt's settings
    // treat specially.
    const QStringList paths = {
        QStringLiteral("/home/u/x.sec"),
        QStringLiteral("/home//u/x.sec"),
        QStringLiteral("home/u/x.sec"),
        QStringLiteral("/home/u/x.sec/"),
        QStringLiteral("/"),
        QStringLiteral("//"),
        QStringLiteral("/home/u/X.sec"),
        QStringLiteral("\\home\\u\\x.sec"),
        QStringLiteral("/home/u/x%2F.sec"),
        QStringLiteral("/home/u/x=y;z,w.sec"),
        QStringLiteral("/tmp/é ü €.sec"),
        QStringLiteral("General"),
        QStringLiteral("/tmp/[Clorvane].sec"),
        QStringLiteral("/tmp/\"q\" #h.sec"),
    };
    // Each path gets its own password, pw0 to pw13, so a shared key would be noticed: if the first
    // two paths were folded together, the second write would replace pw0 with pw1.
    for (int i = 0; i < paths.size(); ++i)
        ASSERT_TRUE(store.write(paths[i], QStringLiteral("pw%1").arg(i)).ok) << i;

    // A second object on the same path shows that the entries come from the file and not from
    // anything the first object holds.
    PasswordStore reopened(temp.storePath());
    for (int i = 0; i < paths.size(); ++i) {
        const PasswordStore::Value value = reopened.read(paths[i]);
        ASSERT_TRUE(value.ok);
        // The next path's index, wrapping round at the end: for the last one, (13 + 1) % 14 gives
        // 0.
        const int other = (i + 1) % paths.size();
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw%1").arg(i), value.verifier))
            << paths[i].toStdString();
        EXPECT_FALSE(PasswordStore::verify(QStringLiteral("pw%1").arg(other), value.verifier))
            << paths[i].toStdString() << " opened with the password of "
            << paths[other].toStdString();
    }
}

TEST(PasswordStoreKeys, EncodingIsReversibleAndHasNoSeparators)
{
    QString everyCodeUnit;
    // Covers the code units 1 to 0x2FF, thus control characters, ASCII, Latin-1 and some beyond a
    // single byte. NUL is left out.
    for (char16_t c = 1; c < 0x300; ++c)
        everyCodeUnit += QChar(c);
    // "%41%" has what looks like an escape followed by a lone percent sign; if percent signs were
    // not escaped themselves, decoding could turn %41 into A. The empty path has to survive the
    // round trip too.
    for (const QString& path :
         {QStringLiteral("/a/b.sec"), QStringLiteral("C:\\x\\y.sec"), QStringLiteral("%41%"),
          QStringLiteral("日本/文書.sec"), everyCodeUnit, QString()}) {
        const QString key = PasswordStore::encodeKey(path);
        EXPECT_FALSE(key.contains(QLatin1Char('/')));
        EXPECT_FALSE(key.contains(QLatin1Char('\\')));
        EXPECT_EQ(PasswordStore::decodeKey(key), path);
    }
}

TEST_F(PasswordStoreTest, StoreAndItsFolderAreOwnerOnlyAlsoWhenTheFileWasWider)
{
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    const auto ownerRw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto ownerRwx = ownerRw | QFileDevice::ExeOwner;
    // permissions() also reports what the current user may do, in separate User flags. The mask
    // drops those so that the comparison sees just the owner, group and other bits.
    const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(temp.storePath()).permissions() & mask, ownerRw);
    // The folder needs the owner's execute bit as well, without which the files in it could not be
    // reached.
    EXPECT_EQ(QFileInfo(QFileInfo(temp.storePath()).absolutePath()).permissions() & mask, ownerRwx);

    // Widens the file to mode 0644 by hand; the next write has to bring it back to 0600 rather
    // than keep the mode it finds.
    ASSERT_TRUE(QFile::setPermissions(temp.storePath(),
                                      ownerRw | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(store.write(QStringLiteral("/b.sec"), QStringLiteral("pw")).ok);
    EXPECT_EQ(QFileInfo(temp.storePath()).permissions() & mask, ownerRw);
}

TEST_F(PasswordStoreTest, UnparseableStoreIsReportedAndNeverWrittenOver)
{
    // The heading lacks its closing bracket, so the text cannot be read as a settings file.
    const QByteArray garbage("[Clorvane\n\x01\x02 not = a [ settings file\n");
    writeBytes(temp.storePath(), garbage);

    // Asked twice: a broken file is reported by every read, not only the first
    // one in a process.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const PasswordStore::Value value = store.read(QStringLiteral("/a.sec"));
        EXPECT_FALSE(value.ok);
        EXPECT_EQ(value.error.kind, FileError::Kind::Unparseable);
    }

    // A write has to keep the other entries, which it cannot do when they cannot be read. It must
    // fail with the same kind of error as the read and leave the bytes alone.
    const WriteResult written = store.write(QStringLiteral("/a.sec"), QStringLiteral("pw"));
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error.kind, FileError::Kind::Unparseable);
    EXPECT_EQ(written.error.path, temp.storePath());
    EXPECT_EQ(readBytes(temp.storePath()), garbage);
}

TEST_F(PasswordStoreTest, HandEditedValueWithoutQuotesStillVerifies)
{
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    QByteArray ini = readBytes(temp.storePath());
    // Makes sure the replacement below has something to act on; otherwise the test could pass on a
    // file it never edited.
    ASSERT_TRUE(ini.contains("=\"$argon2id$")) << ini.toStdString();
    // Without quotes the commas between the costs are bare, and Qt's settings would split such a
    // value into a list. The store has to return it as one string.
    ini.replace("=\"$argon2id$", "=$argon2id$");
    ini.replace("\"\n", "\n");
    writeBytes(temp.storePath(), ini);

    const PasswordStore::Value value = store.read(QStringLiteral("/a.sec"));
    ASSERT_TRUE(value.ok);
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), value.verifier));
}

// A store as the earlier versions wrote it, through Qt's settings: its
// verifiers still open their documents, and an entry recorded in it leaves
// every other as Qt's settings read it.
TEST_F(PasswordStoreTest, StoreWrittenByQtsSettingsKeepsWorking)
{
    // The lowest memory limit and a single pass keep the repeated checks in this test fast.
    const QString cheap =
        argon2Verifier("pw", crypto_pwhash_ALG_ARGON2ID13, 1, crypto_pwhash_argon2id_MEMLIMIT_MIN);
    const QStringList docs = {QStringLiteral("/home/u/x.sec"), QStringLiteral("C:\\Doc\\été.sec"),
                              QStringLiteral("/home/u/empty.sec")};
    const QString earlier = temp.file(QStringLiteral("earlier.ini"));
    {
        // The inner scope matters: the destructor writes pending changes out, so the file is
        // complete before it is copied.
        QSettings ini(earlier, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Clorvane"));
        ini.setValue(PasswordStore::encodeKey(docs[0]), cheap);
        ini.setValue(PasswordStore::encodeKey(docs[1]), cheap);
        ini.setValue(PasswordStore::encodeKey(docs[2]), QString());
    }
    // QFile::copy() creates no folders, and nothing has been written through the store yet that
    // would have made this one.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(temp.storePath()).absolutePath()));
    ASSERT_TRUE(QFile::copy(earlier, temp.storePath()));

    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), store.read(docs[0]).verifier));
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), store.read(docs[1]).verifier));
    EXPECT_TRUE(store.read(docs[2]).verifier.isEmpty());
    ASSERT_TRUE(store.write(QStringLiteral("/home/u/new.sec"), QStringLiteral("neuf")).ok);

    // Under a name Qt's settings have not read in this process.
    const QString after = temp.file(QStringLiteral("after.ini"));
    ASSERT_TRUE(QFile::copy(temp.storePath(), after));
    QSettings ini(after, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Clorvane"));
    // The three earlier entries, the empty one included, plus the new one.
    EXPECT_EQ(ini.childKeys().size(), 4);
    EXPECT_EQ(ini.value(PasswordStore::encodeKey(docs[0])).toString(), cheap);
    EXPECT_EQ(ini.value(PasswordStore::encodeKey(docs[1])).toString(), cheap);
    EXPECT_EQ(ini.value(PasswordStore::encodeKey(docs[2])).toString(), QString());
    EXPECT_TRUE(PasswordStore::verify(
        QStringLiteral("neuf"),
        ini.value(PasswordStore::encodeKey(QStringLiteral("/home/u/new.sec"))).toString()));
}

// Values a person could leave in the file: none may read as "no password", and
// none may open the document.
TEST_F(PasswordStoreTest, ValueThatIsNotAVerifierOpensNothing)
{
    const QString key = PasswordStore::encodeKey(QStringLiteral("/a.sec"));
    // The @ forms are how Qt's settings write typed values. Read that way, @Invalid() would become
    // an empty string and so pass for "no password", and @ByteArray(xyz) would become xyz; both
    // must come back as non-empty text.
    for (const char* raw : {"hello", "@Rect(1 2 3 4)", "@ByteArray(xyz)", "\"$argon2id$v=19$m=1\"",
                            "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA", "@Invalid()"}) {
        QByteArray ini("[Clorvane]\n");
        // Percent signs in the key are escaped once more in the file, so a key holding %2F appears
        // there as %252F.
        ini += key.toLatin1().replace("%", "%25") + "=" + raw + "\n";
        writeBytes(temp.storePath(), ini);
        const PasswordStore::Value value = store.read(QStringLiteral("/a.sec"));
        // The file itself is well formed, so the read succeeds; it is verify() that has to turn
        // the value down.
        ASSERT_TRUE(value.ok) << raw;
        EXPECT_FALSE(value.verifier.isEmpty()) << raw;
        for (const char* guess : {"", "hello", "xyz", "pw"})
            EXPECT_FALSE(PasswordStore::verify(QString::fromLatin1(guess), value.verifier)) << raw;
    }
}

// Verifiers written with other costs than the store's own, by another build or
// another library version, are checked as long as a check stays cheap.
TEST(PasswordStoreVerify, ChecksArgon2VerifiersOfOtherCostsWithinTheBounds)
{
    struct Case {
        const char* name;
        int algorithm;
        unsigned long long passes;
        // In bytes, as libsodium takes it, while the m= field of a verifier counts KiB: 8 * 1024 *
        // 1024 here becomes m=8192.
        size_t memoryBytes;
    };
    const Case cases[] = {
        {"argon2id, least cost", crypto_pwhash_ALG_ARGON2ID13, crypto_pwhash_argon2id_OPSLIMIT_MIN,
         crypto_pwhash_argon2id_MEMLIMIT_MIN},
        {"argon2id, many passes", crypto_pwhash_ALG_ARGON2ID13, 40, 1024 * 1024},
        {"argon2i, least cost", crypto_pwhash_ALG_ARGON2I13, crypto_pwhash_argon2i_OPSLIMIT_MIN,
         crypto_pwhash_argon2i_MEMLIMIT_MIN},
        {"argon2i, 8 MiB", crypto_pwhash_ALG_ARGON2I13, 4, 8 * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString verifier = argon2Verifier("Été 2026!", c.algorithm, c.passes, c.memoryBytes);
        ASSERT_FALSE(verifier.isEmpty());
        // checkable() judges the costs and the form alone, so it must say Yes before either a
        // right or a wrong password is tried.
        EXPECT_EQ(PasswordStore::checkable(verifier), PasswordStore::Checkable::Yes);
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("Été 2026!"), verifier));
        EXPECT_FALSE(PasswordStore::verify(QStringLiteral("été 2026!"), verifier));
        EXPECT_FALSE(PasswordStore::verify(QString(), verifier));
    }
}

// The costs are read from the verifier before anything is hashed: one beyond
// the bounds, or one that does not decode, is refused unchecked.
TEST(PasswordStoreVerify, RefusesVerifiersBeyondTheBoundsOrThatDoNotDecode)
{
    const QString cheap =
        argon2Verifier("pw", crypto_pwhash_ALG_ARGON2ID13, 1, crypto_pwhash_argon2id_MEMLIMIT_MIN);
    // The cases below replace this exact head, so its form is pinned first. The limit of 8192
    // bytes shows up as m=8.
    ASSERT_TRUE(cheap.startsWith(QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$")))
        << qPrintable(cheap);
    // The text starts with $, so field 0 is empty, 1 is the algorithm, 2 the version and 3 the
    // costs; from field 4 on come the salt and the hash.
    const QString saltAndHash = cheap.section(QLatin1Char('$'), 4);
    const auto withCosts = [&](const char* head) {
        return QString::fromLatin1(head) + QLatin1Char('$') + saltAndHash;
    };
    using C = PasswordStore::Checkable;
    // With m in KiB, the accepted cases reach m=524288 and a product m * t of 786432: 262144 * 3,
    // 131072 * 6 and 8 * 98304 all give it, and p does not count. One more pass at m=8 gives
    // 786440, which is refused. The case with both costs at 4294967295 needs a 64-bit product,
    // since its low 32 bits are just 1 and would look cheap. Among the unparseable ones, p=2 with
    // m=8 breaks Argon2's rule of at least 8 KiB per lane.
    const std::pair<QString, C> cases[] = {
        // At the bounds: checked.
        {withCosts("$argon2id$v=19$m=524288,t=1,p=1"), C::Yes},
        {withCosts("$argon2id$v=19$m=262144,t=3,p=1"), C::Yes},
        {withCosts("$argon2i$v=19$m=131072,t=6,p=4"), C::Yes},
        {withCosts("$argon2id$v=19$m=8,t=98304,p=1"), C::Yes},
        // Beyond them: libsodium's own costliest settings, and one step past each bound.
        {withCosts("$argon2id$v=19$m=1048576,t=4,p=1"), C::TooCostly},
        {withCosts("$argon2i$v=19$m=524288,t=8,p=1"), C::TooCostly},
        {withCosts("$argon2id$v=19$m=524289,t=1,p=1"), C::TooCostly},
        {withCosts("$argon2id$v=19$m=262144,t=4,p=1"), C::TooCostly},
        {withCosts("$argon2id$v=19$m=8,t=98305,p=1"), C::TooCostly},
        {withCosts("$argon2id$v=19$m=4294967295,t=4294967295,p=1"), C::TooCostly},
        // Not a verifier libsodium decodes.
        {withCosts("$argon2d$v=19$m=8,t=1,p=1"), C::Unparseable},
        {withCosts("$argon2id$v=16$m=8,t=1,p=1"), C::Unparseable},
        {withCosts("$argon2id$m=8,t=1,p=1"), C::Unparseable},
        {withCosts("$argon2id$v=19$m=8,t=0,p=1"), C::Unparseable},
        {withCosts("$argon2id$v=19$m=8,t=1,p=0"), C::Unparseable},
        {withCosts("$argon2id$v=19$m=8,t=1,p=2"), C::Unparseable},
        {withCosts("$argon2id$v=19$m=99999999999,t=1,p=1"), C::Unparseable},
        {withCosts("$argon2id$v=19$m=+8,t=1,p=1"), C::Unparseable},
        {QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c2FsdA$aGFzaA"), C::Unparseable},
        // Cut to a length no base64 text has; a cut that leaves whole bytes is a
        // shorter hash, which decodes.
        {cheap.left(cheap.size() - 2), C::Unparseable},
        {cheap + QLatin1Char('\xE9'), C::Unparseable},
        {cheap + QLatin1Char('\n'), C::Unparseable},
        {QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$") + saltAndHash + QChar(0x20AC),
         C::Unparseable},
        {QStringLiteral("hello"), C::Unparseable},
        {QString(), C::Unparseable},
    };
    for (const auto& [verifier, expected] : cases) {
        SCOPED_TRACE(verifier.toStdString());
        EXPECT_EQ(PasswordStore::checkable(verifier), expected);
        // Cases marked Yes are not verified: their hash was made with m=8,t=1, so under the
        // altered costs even the right password would not match, and the run would be slow.
        if (expected != C::Yes) {
            EXPECT_FALSE(PasswordStore::verify(QStringLiteral("pw"), verifier));
        }
    }
    // The unaltered verifier still opens, so the refusals above come from the changes made to it
    // and not from a bad salt or hash.
    EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), cheap));
}

TEST(PasswordStoreLocation, NamedAfterTheRunningExecutable)
{
    // completeBaseName() drops only the last suffix, so an executable called tool.v2.exe would
    // give tool.v2.ini.
    const QString expected = QFileInfo(QCoreApplication::arguments().first()).completeBaseName() +
                             QStringLiteral(".ini");
    EXPECT_TRUE(PasswordStore::defaultFilePath().endsWith(QStringLiteral("/Clorvane/") + expected))
        << PasswordStore::defaultFilePath().toStdString();
}

// The write is tried in a child process, this same test run again, so that
// root, which ignores file modes, can run it as an unprivileged user.
const char* const ReadOnlyStoreEnv = "CLORVANE_READONLY_STORE";

// The body runs twice: the parent prepares the file and starts the child, and the child takes the
// first branch and returns before any of the preparation.
TEST_F(PasswordStoreTest, ReadOnlyStoreFileIsReportedAndKept)
{
    if (ChildTest::inChildTest()) {
        const QString path = ChildTest::parameter(ReadOnlyStoreEnv);
        ASSERT_FALSE(path.isEmpty());
        // Opens the parent's file through the path handed over in the environment. The fixture's
        // own store in the child lies elsewhere and stays unused.
        PasswordStore readOnly(path);
        const WriteResult written = readOnly.write(QStringLiteral("/b.sec"), QStringLiteral("pw"));
        EXPECT_FALSE(written.ok);
        // A refusal by the system must be told apart from a file that cannot be parsed.
        EXPECT_EQ(written.error.kind, FileError::Kind::System);
        EXPECT_TRUE(readOnly.read(QStringLiteral("/a.sec")).ok);
        return;
    }
    // Root hands the store to user 65534, who then tries the write; anyone
    // else tries it as themselves.
    const bool root = runningAsRoot();
    // Has to come before the modes are changed, and leaves the entry that the child later reads.
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    const QString dir = QFileInfo(temp.storePath()).absolutePath();
    // The execute bit for others lets user 65534 pass through this directory to the store without
    // being able to list it; the next call does the same for the parent of the store's folder.
    ASSERT_TRUE(
        QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(dir).absolutePath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeOther));
    if (root) {
        // The folder changes hands along with the file, so that the child may write in it and the
        // refusal is down to the file's own mode.
        ASSERT_EQ(::chown(dir.toLocal8Bit().constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(temp.storePath().toLocal8Bit().constData(), 65534, 65534), 0);
    }
    // Mode 0400: the owner can still read, which is why the child expects its read to succeed.
    ASSERT_TRUE(QFile::setPermissions(temp.storePath(), QFileDevice::ReadOwner));
    const QByteArray before = readBytes(temp.storePath());

    QProcessEnvironment parameters;
    parameters.insert(QString::fromLatin1(ReadOnlyStoreEnv), temp.storePath());
    // Only root needs the extra arguments that drop its rights; for anyone else the list is empty
    // and the child runs as the same user.
    const ChildTest::Run child =
        ChildTest::rerunCurrentTest(root ? ChildTest::asUnprivileged() : QStringList(), parameters);
    // Checked apart from the result, because a child that did not run to its end proves nothing
    // about the write.
    ASSERT_TRUE(child.finished);
    EXPECT_TRUE(child.passed) << qPrintable(child.output);
    EXPECT_EQ(readBytes(temp.storePath()), before);
}

} // namespace

namespace {

// A writer killed right after creating the lock file leaves it empty: nobody
// can tell whose it is, so only its age frees it.
TEST_F(PasswordStoreTest, EmptyLockLeftByAKilledWriterIsTakenOver)
{
    // Creates the store and its folder, where the lock file goes next, and leaves an entry that
    // must survive the takeover.
    ASSERT_TRUE(store.write(QStringLiteral("/a.sec"), QStringLiteral("pw")).ok);
    QFile lock(temp.storePath() + QStringLiteral(".lock"));
    // Opening for writing creates the file, and nothing is put in it, which gives the empty lock.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Sets the modification time 15 seconds back instead of waiting for the lock to age.
    // setFileTime() needs the file open, hence the close() only afterwards.
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-15),
                                 QFileDevice::FileModificationTime));
    lock.close();

    EXPECT_TRUE(store.write(QStringLiteral("/b.sec"), QStringLiteral("pw")).ok);
    // Taking the lock over must not cost the entries already recorded.
    EXPECT_TRUE(
        PasswordStore::verify(QStringLiteral("pw"), store.read(QStringLiteral("/a.sec")).verifier));
}

} // namespace
