// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandMessages.h"
#include "FaultTexts.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "PasswordStore.h"
#include "TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Enregistrer as a hostile or unlucky neighbour leaves it: a link that another
// user put in a shared folder, a folder whose default ACL gives new files to
// someone else, a file-size limit, a kill at one system call of the save, two
// saves in place of one document at once. Each save runs in a process of its
// own (the fault helper), as the program does it. The links of other users
// need root, which may give a link any owner; the saving user is then root,
// whom the link rule binds too.
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr uid_t OtherUser = 65534;

enum class LinkOwner {
    NoLink,      // the document itself is in the folder
    User,        // a link of the saving user's, in a folder of the other user's
    FolderOwner, // a link of the other user's, in a folder of theirs
    Other,       // a link of the other user's, in a folder of the saving user's
    OtherFolder, // the same, to a folder of the saving user's, on the way to the document
};

enum class Expect {
    Saved,    // the new text reached the file
    Refused,  // a message containing `said`, the earlier file as it was
    Killed,   // killed midway: the earlier file as it was
    OneWhole, // the concurrent saves leave one of their texts whole
};

struct HostileCase {
    const char* name;
    LinkOwner link;
    unsigned folderMode;
    bool defaultAcl;        // the folder gives the other user read access to new files
    qint64 sizeLimit;       // ulimit -f, in bytes; 0: none
    const char* killAt;     // the system calls the save is killed at (the first one made)
    bool mayLeaveTemporary; // the kill may leave the named new file, for the next save
    // Two saves in place of a document with a second link: the first is slowed
    // for this long (ms) where it cuts the file after its text, and the second
    // starts meanwhile; 0: one save.
    int slowFirstSave;
    Expect expect;
    const char* said = "";
    // The folder takes new names but lets none be removed (chattr +a).
    bool appendOnly = false;
    // The system calls made to fail, as strace injects it ("rename:error=EPERM",
    // several joined by ";").
    const char* failAt = nullptr;
    // The length of the document's path, in bytes; 0: a short one.
    int pathLength = 0;
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

using L = LinkOwner;
using E = Expect;
const HostileCase Cases[] = {
    {"LinkOfAnotherUserInStickyFolder", L::Other, 01777, false, 0, nullptr, false, 0, E::Refused,
     "« nobody »"},
    {"FolderLinkOfAnotherUserInStickyFolder", L::OtherFolder, 01777, false, 0, nullptr, false, 0,
     E::Refused, "« nobody »"},
    {"LinkOfTheUserInStickyFolder", L::User, 01777, false, 0, nullptr, false, 0, E::Saved},
    {"LinkOfTheFolderOwnerInStickyFolder", L::FolderOwner, 01777, false, 0, nullptr, false, 0,
     E::Saved},
    {"LinkOfAnotherUserWithoutStickyBit", L::Other, 0777, false, 0, nullptr, false, 0, E::Saved},
    {"FolderDefaultAclForAnotherUser", L::NoLink, 0755, true, 0, nullptr, false, 0, E::Saved},
    {"FileSizeLimit", L::NoLink, 0755, false, 64 << 10, nullptr, false, 0, E::Refused,
     "File too large"},
    {"KilledWhileSyncing", L::NoLink, 0755, false, 0, "fsync,fdatasync", false, 0, E::Killed},
    {"KilledAtTheLink", L::NoLink, 0755, false, 0, "linkat", false, 0, E::Killed},
    {"KilledAtTheRename", L::NoLink, 0755, false, 0, "rename,renameat,renameat2", true, 0,
     E::Killed},
    {"SecondSaveInPlaceWaitsForTheFirst", L::NoLink, 0755, false, 0, nullptr, false, 500,
     E::OneWhole},
    {"SecondSaveInPlaceRefusedAfterAWhile", L::NoLink, 0755, false, 0, nullptr, false, 5000,
     E::OneWhole, "en train d'être enregistré"},
    // Renaming the new file fails, and so does removing it: the message names
    // where the new text stays.
    {"NewFileNeitherRenamedNorRemoved", L::NoLink, 0755, false, 0, nullptr, true, 0, E::Refused,
     "que le programme n'a pas pu supprimer", false,
     "rename,renameat,renameat2:error=EPERM;unlink,unlinkat:error=EPERM"},
    {"AppendOnlyFolder", L::NoLink, 0755, false, 0, nullptr, false, 0, E::Saved, "", true},
    // The longest paths the system takes, and one a little shorter.
    {"PathOf4088Bytes", L::NoLink, 0755, false, 0, nullptr, false, 0, E::Saved, "", false, nullptr,
     4088},
    {"PathOf4095Bytes", L::NoLink, 0755, false, 0, nullptr, false, 0, E::Saved, "", false, nullptr,
     4095},
};

// Runs a program and says whether it ended with status 0; its output in `said`.
bool run(const QString& program, const QStringList& arguments, QString* said = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(30000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (said)
        *said = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// Makes folders under `base` so that `base`/.../`name` is `length` bytes long;
// the deepest of them.
QString folderForPathOf(const QString& base, const QString& name, int length)
{
    QString folder = base;
    for (qsizetype left = length - base.size() - 1 - name.size(); left > 0;) {
        // Each name at most 200 bytes, none empty.
        qsizetype part = qMin<qsizetype>(200, left - 1);
        if (left - 1 - part == 1)
            --part;
        folder += u'/' + QString(part, u'd');
        left -= part + 1;
        EXPECT_TRUE(QDir().mkdir(folder));
    }
    EXPECT_EQ(QFile::encodeName(folder + u'/' + name).size(), length);
    return folder;
}

// Sets or clears the append-only flag of `folder`; false where it cannot be set.
bool setAppendOnly(const QString& folder, bool on)
{
    QString said;
    return run(u"chattr"_s, {on ? u"+a"_s : u"-a"_s, folder}, &said);
}

// The file's mode and ACL as getfacl gives them, numeric.
QString aclOf(const QString& file)
{
    QString said;
    EXPECT_TRUE(
        run(u"getfacl"_s, {u"--omit-header"_s, u"--numeric"_s, u"--absolute-names"_s, file}, &said))
        << "getfacl (package acl, see scripts/setup.sh): " << qPrintable(said);
    return said;
}

bool changeOwner(const QString& path, uid_t uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, uid) == 0;
}

// One run of the fault helper's save-once: started, then told to go.
class Save {
public:
    Save(const QStringList& launcher, const QString& document, const QString& textFile,
         const QString& stateFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_STATE_HOME"_s, stateFolder);
        // The leak check of a sanitizer build cannot run under a tracer.
        if (launcher.value(0) == u"strace"_s) {
            const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s);
            environment.insert(u"ASAN_OPTIONS"_s, sanitizer +
                                                      (sanitizer.isEmpty() ? u""_s : u":"_s) +
                                                      u"detect_leaks=0"_s);
        }
        m_process.setProcessEnvironment(environment);
        const QStringList arguments{u"save-once"_s, document, textFile};
        if (launcher.isEmpty())
            m_process.start(QStringLiteral(FAULT_HELPER), arguments);
        else
            m_process.start(launcher.first(), launcher.mid(1) +
                                                  QStringList{QStringLiteral(FAULT_HELPER)} +
                                                  arguments);
    }
    bool started() { return m_process.waitForStarted(10000); }
    void go()
    {
        m_process.write("go\n");
        EXPECT_TRUE(m_process.waitForBytesWritten(10000));
    }
    void finish()
    {
        EXPECT_TRUE(m_process.waitForFinished(60000));
        m_output = QString::fromLocal8Bit(m_process.readAllStandardOutput());
        m_errors = QString::fromLocal8Bit(m_process.readAllStandardError());
    }
    bool saved() const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
               m_output.contains(u"saved"_s);
    }
    // Ended by a signal, itself or through the tracer that sent it.
    bool killed() const
    {
        return !m_output.contains(u"saved"_s) &&
               (m_process.exitStatus() == QProcess::CrashExit || m_process.exitCode() >= 128);
    }
    QString errors() const { return m_errors; }
    QString report() const
    {
        return QStringLiteral("exit %1/%2, out: %3, err: %4")
            .arg(int(m_process.exitStatus()))
            .arg(m_process.exitCode())
            .arg(m_output, m_errors);
    }

private:
    QProcess m_process;
    QString m_output;
    QString m_errors;
};

class HostileSave : public ::testing::TestWithParam<HostileCase> {
protected:
    QStringList launcher() const
    {
        const HostileCase& c = GetParam();
        if (c.killAt) {
            const QString calls = QString::fromLatin1(c.killAt);
            return {u"strace"_s, u"-f"_s,
                    u"-o"_s,     u"/dev/null"_s,
                    u"-e"_s,     u"trace="_s + calls,
                    u"-e"_s,     u"inject="_s + calls + u":signal=KILL:when=1"_s};
        }
        if (c.sizeLimit > 0)
            return {u"prlimit"_s, u"--fsize="_s + QString::number(c.sizeLimit), u"--"_s};
        if (c.failAt) {
            QStringList tracer{u"strace"_s, u"-f"_s, u"-o"_s, u"/dev/null"_s};
            for (const QString& fault : QString::fromLatin1(c.failAt).split(u';'))
                tracer << u"-e"_s << u"inject="_s + fault;
            return tracer;
        }
        return {};
    }

    // Writes `text` for the editor to a file of its own, for the helper to read.
    QString textFile(const QByteArray& text, char variant)
    {
        const QString file = temp.file(u"texte-"_s + QLatin1Char(variant));
        writeBytes(file, text);
        return file;
    }

    // Runs one save of `text` over `document`, through launcher().
    std::unique_ptr<Save> save(const QString& document, const QString& text,
                               const QStringList& launcher)
    {
        auto saving = std::make_unique<Save>(launcher, document, text, temp.file(u"etat"_s));
        EXPECT_TRUE(saving->started());
        saving->go();
        return saving;
    }

    TempDir temp;
};

TEST_P(HostileSave, EarlierFileWholeNothingLeftNoLinkOfAnotherFollowed)
{
    const HostileCase& c = GetParam();
    if (c.link != L::NoLink && !runningAsRoot())
        GTEST_SKIP() << "only root can give a link or a folder to another user";
    ASSERT_TRUE(setMode(temp.path(), 0755));
    QString folder = temp.file(u"partage"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    if (c.pathLength > 0)
        folder = folderForPathOf(folder, u"lettre.sec"_s, c.pathLength);
    // A link of the user's is judged in a folder of the other user's, so that
    // only its owner lets it be followed.
    if (c.link == L::FolderOwner || c.link == L::User) {
        ASSERT_TRUE(changeOwner(folder, OtherUser));
    }
    ASSERT_TRUE(setMode(folder, c.folderMode));
    // The document the user saves, and the file the save writes: the target
    // of the link, or the document itself.
    QString document = folder + u"/lettre.sec"_s;
    QString written = document;
    QStringList expectedFiles{u"lettre.sec"_s};
    QString link;
    if (c.link != L::NoLink) {
        const bool ofFolder = c.link == L::OtherFolder;
        link = folder + (ofFolder ? u"/dossier"_s : u"/rapport.sec"_s);
        const QString linked = temp.file(ofFolder ? u"prive"_s : u"notes-importantes.txt"_s);
        document = ofFolder ? link + u"/rapport.sec"_s : link;
        written = ofFolder ? linked + u"/rapport.sec"_s : linked;
        expectedFiles = ofFolder ? QStringList() : QStringList{u"rapport.sec"_s};
        ASSERT_TRUE(!ofFolder || QDir().mkdir(linked));
        ASSERT_TRUE(QFile::link(linked, link));
        if (c.link != L::User) {
            ASSERT_TRUE(changeOwner(link, OtherUser));
        }
    }
    const QByteArray earlier = securedBytes(FaultTexts::documentText(10 << 10, 'e'));
    writeBytes(written, earlier);
    ASSERT_TRUE(setMode(written, 0600));
    if (c.slowFirstSave > 0) {
        ASSERT_EQ(::link(QFile::encodeName(written).constData(),
                         QFile::encodeName(folder + u"/lettre-lien.sec"_s).constData()),
                  0);
        expectedFiles << u"lettre-lien.sec"_s;
        expectedFiles.sort();
    }
    // Given once the document is there: it had no ACL.
    if (c.defaultAcl) {
        QString said;
        ASSERT_TRUE(
            run(u"setfacl"_s, {u"-d"_s, u"-m"_s, u"u:%1:r"_s.arg(OtherUser), folder}, &said))
            << "setfacl (package acl, see scripts/setup.sh): " << qPrintable(said);
    }

    const QString earlierAcl = aclOf(written);
    if (c.appendOnly && !setAppendOnly(folder, true))
        GTEST_SKIP() << "this file system or user cannot make a folder append-only";
    const auto appendOnlyUntilTheEnd = qScopeGuard([&] {
        if (c.appendOnly)
            setAppendOnly(folder, false);
    });

    const QByteArray textA =
        FaultTexts::documentText(c.slowFirstSave > 0 ? 6 << 20 : 256 << 10, 'A');
    const QString textFileA = textFile(textA, 'A');
    if (c.slowFirstSave == 0) {
        auto saving = save(document, textFileA, launcher());
        saving->finish();
        switch (c.expect) {
        case E::Saved:
            EXPECT_TRUE(saving->saved()) << qPrintable(saving->report());
            EXPECT_EQ(readBytes(written), securedBytes(textA));
            EXPECT_EQ(aclOf(written), earlierAcl) << "the file keeps exactly its mode and ACL";
            break;
        case E::Refused:
            EXPECT_FALSE(saving->saved());
            EXPECT_TRUE(saving->errors().contains(u"« %1 »"_s.arg(document)))
                << qPrintable(saving->report());
            EXPECT_TRUE(saving->errors().contains(QString::fromUtf8(c.said)))
                << qPrintable(saving->report());
            EXPECT_TRUE(link.isEmpty() || saving->errors().contains(u"« %1 »"_s.arg(link)))
                << "the message names the link: " << qPrintable(saving->report());
            EXPECT_EQ(readBytes(written), earlier);
            if (c.mayLeaveTemporary) {
                // What could not be removed is named, and holds the new text.
                const QStringList left = filesIn(folder).filter(u".lettre.sec.~clorvane~"_s);
                ASSERT_EQ(left.size(), 1) << qPrintable(filesIn(folder).join(u' '));
                EXPECT_TRUE(saving->errors().contains(u"« %1/%2 »"_s.arg(folder, left.first())))
                    << qPrintable(saving->report());
                EXPECT_EQ(readBytes(folder + u'/' + left.first()), securedBytes(textA));
            }
            break;
        case E::Killed:
            EXPECT_TRUE(saving->killed()) << qPrintable(saving->report());
            EXPECT_EQ(readBytes(written), earlier);
            break;
        case E::OneWhole:
            break;
        }
        if (!c.mayLeaveTemporary) {
            EXPECT_EQ(filesIn(folder), expectedFiles) << "nothing may be left beside the document";
        }
    } else {
        // The first save is slowed where it cuts the file after its text, and
        // the second starts once that text is on disk.
        const QByteArray textB = FaultTexts::documentText(4 << 20, 'B');
        const QString textFileB = textFile(textB, 'B');
        Save a({u"strace"_s, u"-f"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace=ftruncate"_s,
                u"-e"_s, u"inject=ftruncate:delay_enter=%1"_s.arg(c.slowFirstSave * 1000)},
               document, textFileA, temp.file(u"etat"_s));
        Save b({}, document, textFileB, temp.file(u"etat"_s));
        ASSERT_TRUE(a.started() && b.started());
        a.go();
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo(document).size() != securedBytes(textA).size() && waited.elapsed() < 30000)
            QThread::msleep(2);
        b.go();
        a.finish();
        b.finish();
        const QByteArray onDisk = readBytes(document);
        const bool isA = onDisk == securedBytes(textA);
        const bool isB = onDisk == securedBytes(textB);
        EXPECT_TRUE(isA || isB) << "neither version is whole: " << onDisk.size() << " bytes";
        EXPECT_TRUE(a.saved()) << qPrintable(a.report());
        if (*c.said) {
            // The second gave up waiting, said so and wrote nothing.
            EXPECT_FALSE(b.saved());
            EXPECT_TRUE(b.errors().contains(u"« %1 »"_s.arg(document))) << qPrintable(b.report());
            EXPECT_TRUE(b.errors().contains(QString::fromUtf8(c.said))) << qPrintable(b.report());
            EXPECT_TRUE(isA) << "the first save's text is the one on disk";
        } else {
            EXPECT_TRUE(b.saved()) << qPrintable(b.report());
            EXPECT_TRUE(isB) << "the second save, done after the first, is the text on disk";
        }
        EXPECT_EQ(filesIn(temp.file(u"etat"_s) + u"/Clorvane"_s), QStringList())
            << "the copies made before writing in place go";
    }

    // The next save into the folder saves, and leaves nothing beside the document.
    if (c.expect != E::Refused || c.sizeLimit > 0) {
        const QByteArray textC = FaultTexts::documentText(4 << 10, 'C');
        auto again = save(document, textFile(textC, 'C'), {});
        again->finish();
        EXPECT_TRUE(again->saved()) << qPrintable(again->report());
        EXPECT_EQ(readBytes(written), securedBytes(textC));
        EXPECT_EQ(filesIn(folder), expectedFiles) << "what a killed save left is removed";
    }
    setMode(folder, 0755);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileSave, ::testing::ValuesIn(Cases), CaseName());

// A save removes its document's temporaries that killed saves left, by their
// name alone, and nothing else beside it: not the user's own files named like
// the document with six letters after it (the names of earlier versions'
// temporaries), not a name that only looks like one, not another document's,
// not another user's file, one with a second link, one a running save holds, a
// link or a pipe.
TEST(StaleTemporaries, OnlyTheUsersOwnUnheldTemporariesOfTheDocumentGo)
{
    TempDir temp;
    const QString folder = temp.path();
    const QString document = temp.file(u"lettre.sec"_s);
    writeBytes(document, securedBytes("ancien"));
    const QString mark = u".lettre.sec.~clorvane~"_s;
    const QString stale = mark + u"Ab12Cd"_s;
    QStringList kept{u"lettre.sec"_s,
                     u".lettre.sec.backup"_s,
                     u".lettre.sec.copie1"_s,
                     u".lettre.sec.Ab12Cd"_s,
                     mark + u"Ab12C"_s,
                     mark + u"Ab12Cde"_s,
                     mark + u"Ab-2Cd"_s,
                     u"lettre.sec.~clorvane~Ab12Cd"_s,
                     u".autre.sec.~clorvane~Ab12Cd"_s,
                     mark + u"Hh11Ll"_s,
                     mark + u"Ll00Kk"_s,
                     mark + u"Ss11Dd"_s};
    for (const QString& name : kept + QStringList{stale, mark + u"Zz99Yy"_s})
        if (!QFileInfo::exists(temp.file(name)))
            writeBytes(temp.file(name), "restes");
    ASSERT_EQ(::link(QFile::encodeName(temp.file(mark + u"Hh11Ll"_s)).constData(),
                     QFile::encodeName(temp.file(u"autre-nom"_s)).constData()),
              0);
    kept << u"autre-nom"_s;
    ASSERT_TRUE(QFile::remove(temp.file(mark + u"Ss11Dd"_s)));
    ASSERT_TRUE(QFile::link(temp.file(u"autre-nom"_s), temp.file(mark + u"Ss11Dd"_s)));
    const QString pipe = temp.file(mark + u"Pp22Qq"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    kept << QFileInfo(pipe).fileName();
    if (runningAsRoot()) {
        ASSERT_TRUE(changeOwner(temp.file(mark + u"Zz99Yy"_s), OtherUser));
        kept << mark + u"Zz99Yy"_s;
    }
    QFile held(temp.file(mark + u"Ll00Kk"_s));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);

    const QByteArray text = FaultTexts::documentText(4 << 10, 'n');
    // Written before the helper starts, which reads it at once.
    writeBytes(temp.file(u"texte"_s), text);
    kept << u"texte"_s;
    auto saving = std::make_unique<Save>(QStringList(), document, temp.file(u"texte"_s),
                                         temp.file(u"etat"_s));
    ASSERT_TRUE(saving->started());
    saving->go();
    saving->finish();
    ASSERT_TRUE(saving->saved()) << qPrintable(saving->report());
    EXPECT_EQ(readBytes(document), securedBytes(text));
    kept.sort();
    EXPECT_EQ(filesIn(folder).join(u' ').toStdString(), kept.join(u' ').toStdString());
    if (!runningAsRoot())
        QFile::remove(temp.file(mark + u"Zz99Yy"_s));
}

// A protected save killed at each rename it makes, and one run to its end
// under a tracer: the store's entry, its file and its folder synced, is on
// disk before the new document takes its place, so no kill leaves a new
// protected document that opens without its password.
struct ProtectedSaveKill {
    const char* name;
    int atRename; // the rename the save is killed at (from 1); 0: none
};

void PrintTo(const ProtectedSaveKill& c, std::ostream* os)
{
    *os << c.name;
}

class ProtectedSaveKilled : public ::testing::TestWithParam<ProtectedSaveKill> {};

TEST_P(ProtectedSaveKilled, NeverLeavesAProtectedDocumentWithoutItsEntry)
{
    const ProtectedSaveKill& c = GetParam();
    TempDir temp;
    const QString folder = temp.file(u"docs"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString document = folder + u"/lettre.sec"_s;
    const QString store = temp.storePath();
    const QByteArray earlier = securedBytes("la lettre d'avant");
    writeBytes(document, earlier);
    const QByteArray text = FaultTexts::documentText(64 << 10, 'p');
    writeBytes(temp.file(u"texte"_s), text);
    const QString log = temp.file(u"trace"_s);

    const QString renames = u"rename,renameat,renameat2"_s;
    QStringList tracer{u"strace"_s,
                       u"-f"_s,
                       u"-y"_s,
                       u"-o"_s,
                       log,
                       u"-e"_s,
                       u"trace=%1,fsync,fdatasync"_s.arg(renames)};
    if (c.atRename > 0)
        tracer << u"-e"_s << u"inject=%1:signal=KILL:when=%2"_s.arg(renames).arg(c.atRename);
    QProcess saving;
    saving.setProcessChannelMode(QProcess::MergedChannels);
    saving.start(tracer.first(),
                 tracer.mid(1) + QStringList{QStringLiteral(FAULT_HELPER), u"protected-save"_s,
                                             folder, u"lettre"_s, temp.file(u"texte"_s), store,
                                             u"secret"_s});
    ASSERT_TRUE(saving.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(saving.readAll());
    EXPECT_EQ(said.contains(u"saved"_s), c.atRename == 0) << qPrintable(said);

    const bool newDocument = readBytes(document) == securedBytes(text);
    EXPECT_TRUE(newDocument || readBytes(document) == earlier) << "neither document is whole";
    const PasswordStore::Value entry = PasswordStore(store).read(document);
    ASSERT_TRUE(entry.ok) << qPrintable(CommandMessages::storeFailure(entry.error));
    if (newDocument) {
        EXPECT_TRUE(PasswordStore::verify(u"secret"_s, entry.verifier))
            << "the new document is there, and opens without its password";
    }
    if (c.atRename != 0)
        return;
    EXPECT_TRUE(newDocument);
    // The store renamed, then its folder synced, then the document renamed
    // and its folder synced.
    QString trace;
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        trace = QString::fromLocal8Bit(file.readAll());
    }
    QStringList order;
    for (const QString& line : trace.split(u'\n')) {
        const QString call = line.section(u'(', 0, 0).section(u' ', -1);
        const bool storeFolder = line.contains(u"<"_s + QFileInfo(store).path() + u">"_s);
        const bool docFolder = line.contains(u"<"_s + folder + u">"_s);
        if (call.startsWith(u"rename"_s) && line.contains(u"\"clorvane.ini\""_s))
            order << u"store renamed"_s;
        else if (call.startsWith(u"rename"_s) && line.contains(u"\"lettre.sec\""_s))
            order << u"document renamed"_s;
        else if (call == u"fsync"_s && storeFolder && !line.contains(u"clorvane.ini"_s))
            order << u"store folder synced"_s;
        else if (call == u"fsync"_s && docFolder && !line.contains(u"lettre.sec"_s))
            order << u"document folder synced"_s;
    }
    EXPECT_EQ(order.join(u", "_s).toStdString(),
              "store renamed, store folder synced, document renamed, document folder synced")
        << qPrintable(trace);
}

INSTANTIATE_TEST_SUITE_P(Faults, ProtectedSaveKilled,
                         ::testing::Values(ProtectedSaveKill{"AtTheFirstRename", 1},
                                           ProtectedSaveKill{"AtTheSecondRename", 2},
                                           ProtectedSaveKill{"NotKilled", 0}),
                         CaseName());

} // namespace
