// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentFiles.h"
#include "FileReplace.h"
#include "Module1.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// A save over an existing document keeps what the file had: its owner, group,
// mode, extended attributes and ACL when it is replaced, and every one of its
// names when it has several, which only a write in place can give the new text.
namespace {

// Saves over real files in temporary folders and compares what the file system reports before and
// after: bytes, owner, mode, attributes, inode and folder listings. A test prepares a document,
// saves through DocumentFiles or directly through FileReplace, then reads the result back. The
// inode number tells the two routes apart: a file with one name comes back under a new inode, one
// with two names keeps its own. The fixture points XDG_STATE_HOME at a second folder for the whole
// test, so safety copies can be listed apart from the documents.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The exact bytes expected on disk: only the text is scrambled, and the line end is added after it
// in the clear.
QByteArray securedBytes(const QByteArray& text)
{
    return Module1::CryptText(text) + "\r\n";
}

// A file that cannot be opened gives a marker text, so a comparison fails visibly instead of
// passing for an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// An assertion that fails here leaves this helper only; the calling test goes on. Opening
// truncates an existing file but keeps its inode, so its hard links stay joined. The bytes are
// flushed when the QFile goes out of scope.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::map<std::string, QByteArray> attributesOf(const QString& path)
{
    std::map<std::string, QByteArray> attributes;
    char names[4096];
    const ssize_t size = ::llistxattr(encoded(path).constData(), names, sizeof names);
    // The names come back to back, each ended by a zero byte: "user.clorvane.note" takes 18 + 1
    // bytes, so the next name starts 19 further on. An error (-1) or an empty list (0) skips the
    // loop and gives an empty map.
    for (const char* name = names; size > 0 && name < names + size; name += strlen(name) + 1) {
        char value[4096];
        const ssize_t length = ::lgetxattr(encoded(path).constData(), name, value, sizeof value);
        // A failed read returns -1, which QByteArray would take as "measure up to the zero byte"
        // in an uninitialised buffer; it is stored as an empty value instead.
        attributes[name] = QByteArray(value, qMax<ssize_t>(length, 0));
    }
    return attributes;
}

// A POSIX access ACL in the kernel's extended-attribute form: the owner may
// read and write, the group and user 65534 read, others nothing (mode 0640).
QByteArray accessAcl()
{
    QByteArray acl;
    const auto put16 = [&acl](std::uint16_t v) {
        acl.append(reinterpret_cast<const char*>(&v), 2);
    };
    const auto put32 = [&acl](std::uint32_t v) {
        acl.append(reinterpret_cast<const char*>(&v), 4);
    };
    put32(2); // version
    // Tags go in ascending order, and the entry for a named user (0x02) calls for a mask entry
    // (0x10). Entries that name nobody carry the id ~0u. With the 4-byte version, five entries of
    // 2 + 2 + 4 bytes make 44 bytes.
    const struct {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    } entries[] = {
        {0x01, 6, ~0u}, {0x02, 4, 65534}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    for (const auto& entry : entries) {
        put16(entry.tag);
        put16(entry.permissions);
        put32(entry.id);
    }
    return acl;
}

// Copies made before a save in place go to this test's own state folder.
class ReplaceKeeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousState = qgetenv("XDG_STATE_HOME");
        // qgetenv gives an empty value both for an unset variable and for one set to nothing, so
        // this flag decides whether TearDown restores or unsets it.
        m_hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", encoded(m_state.path()));
    }
    void TearDown() override
    {
        if (m_hadState)
            qputenv("XDG_STATE_HOME", m_previousState);
        else
            qunsetenv("XDG_STATE_HOME");
    }
    // A folder that does not exist lists as empty, so this also holds when no copy was ever made.
    // Hidden files count, so a leftover with a dot name is seen.
    QStringList copiesLeft() const
    {
        return QDir(m_state.file(QStringLiteral("Clorvane")))
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Sorted by name, so that tests can compare with a fixed list.
    QStringList docsEntries() const
    {
        return QDir(m_docs.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    TempDir m_docs;
    TempDir m_state;
    QByteArray m_previousState;
    bool m_hadState = false;
};

TEST_F(ReplaceKeeps, OwnerGroupModeAttributesAndAclGoToTheNewFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const QString path = m_docs.file(QStringLiteral("lettre.sec"));
    writeAll(path, securedBytes("ancien"));
    const QByteArray name = encoded(path);
    // The owner is set before the mode because chown can clear the set-group-ID bit that 02640
    // asks for.
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(name.constData(), 02640), 0);
    if (::setxattr(name.constData(), "user.clorvane.note", "garde", 5, 0) != 0 ||
        ::setxattr(name.constData(), "system.posix_acl_access", accessAcl().constData(),
                   static_cast<size_t>(accessAcl().size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes or ACLs: "
                     << strerror(errno);
    // Taken after the ACL is set, since setting one can rewrite the permission bits.
    struct stat before {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    const auto attributes = attributesOf(path);
    // Makes sure the later comparison is not between two empty maps.
    ASSERT_EQ(attributes.size(), 2u);

    const WriteResult written = DocumentFiles::writeSecuredDocument(path, QByteArray("nouveau"));

    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    EXPECT_EQ(readAll(path), securedBytes("nouveau"));
    struct stat after {};
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a file with one name is replaced, not rewritten";
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    // The mask drops the file type and keeps the set-ID and sticky bits along with the
    // permissions.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(attributesOf(path), attributes);
    EXPECT_EQ(docsEntries(), QStringList{QStringLiteral("lettre.sec")});
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(ReplaceKeeps, EveryHardLinkGetsTheNewTextAndTheCopyIsRemoved)
{
    const QString path = m_docs.file(QStringLiteral("lettre.sec"));
    const QString other = m_docs.file(QStringLiteral("autre nom.sec"));
    writeAll(path, securedBytes(QByteArray(100000, 'a')));
    // From here a rename over one name would leave the other on the old inode, with the old text.
    ASSERT_EQ(::link(encoded(path).constData(), encoded(other).constData()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(encoded(path).constData(), &before), 0);

    // Shorter than before: the file is cut after the new text, exactly n + 2 bytes.
    const WriteResult written = DocumentFiles::writeSecuredDocument(path, QByteArray("court"));

    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    EXPECT_EQ(readAll(path), securedBytes("court"));
    EXPECT_EQ(readAll(other), securedBytes("court"));
    struct stat after {};
    ASSERT_EQ(::stat(encoded(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(docsEntries(),
              (QStringList{QStringLiteral("autre nom.sec"), QStringLiteral("lettre.sec")}));
    EXPECT_TRUE(copiesLeft().isEmpty()) << "the copy outlived a complete save";
    // Shows that the empty listing above looked in the folder where copies are really put.
    EXPECT_EQ(FileReplace::safetyCopyFolder(), m_state.file(QStringLiteral("Clorvane")));
}

TEST_F(ReplaceKeeps, ANewFileGetsTheUsualModeAndNothingElseIsLeft)
{
    const QString path = m_docs.file(QStringLiteral("nouveau.sec"));
    // A fixed mask makes the expected mode certain: 0666 without 022 is 0644. The old mask returns
    // before the first assertion, so a failure cannot leak it into other tests.
    const mode_t mask = ::umask(022);
    const WriteResult written = DocumentFiles::writeSecuredDocument(path, QByteArray("texte"));
    ::umask(mask);
    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    struct stat info {};
    ASSERT_EQ(::stat(encoded(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(readAll(path), securedBytes("texte"));
    EXPECT_EQ(docsEntries(), QStringList{QStringLiteral("nouveau.sec")});
}

} // namespace

namespace {

// A name as long as the file system allows: the file beside it and the copy in
// the state folder still get names that fit.
TEST_F(ReplaceKeeps, ANameAsLongAsAllowedIsReplacedAndWrittenInPlace)
{
    // 251 letters and the 4 of ".sec" make 255 bytes.
    const QString path = m_docs.file(QString(251, QLatin1Char('n')) + QStringLiteral(".sec"));
    // The first save creates the file and the second replaces it; the link made afterwards sends
    // the third down the in-place route.
    for (const char* text : {"premier", "second"}) {
        const WriteResult written = DocumentFiles::writeSecuredDocument(path, QByteArray(text));
        ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
        EXPECT_EQ(readAll(path), securedBytes(text));
    }
    const QString other = m_docs.file(QStringLiteral("lien.sec"));
    ASSERT_EQ(::link(encoded(path).constData(), encoded(other).constData()), 0);
    const WriteResult written = DocumentFiles::writeSecuredDocument(path, QByteArray("dernier"));
    ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
    EXPECT_EQ(readAll(other), securedBytes("dernier"));
    EXPECT_EQ(docsEntries().size(), 2);
    EXPECT_TRUE(copiesLeft().isEmpty());
}

// The content pushed a piece at a time, by both routes (a file with one name
// is replaced, one with two is written in place): pieces of every size land
// one after the other, and a content that gives up midway leaves the earlier
// file as it was and nothing beside it.
TEST_F(ReplaceKeeps, ContentPushedInPiecesLandsWholeOrNotAtAll)
{
    const QString path = m_docs.file(QStringLiteral("lettre.sec"));
    const QByteArray earlier(300000, 'e');
    QByteArray text;
    // Runs of changing length and letter, up to at least 9 MiB, so that a piece lost or misplaced
    // shows in the comparison.
    for (int n = 0; text.size() < 9 << 20; ++n)
        text += QByteArray(n % 7 == 0 ? 0 : (n * 7919) % 100000, char('a' + n % 26));
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "written in place" : "replaced");
        writeAll(path, earlier);
        if (secondName) {
            ASSERT_EQ(::link(encoded(path).constData(),
                             encoded(m_docs.file(QStringLiteral("lien.sec"))).constData()),
                      0);
        }
        // Makes a content that gives up at the first piece boundary at or past stopAt. Given the
        // full size it never gives up, as the loop ends there first.
        const auto pushUpTo = [&text](qsizetype stopAt) {
            return [&text, stopAt](FileReplace::Sink& sink) {
                for (qsizetype at = 0, n = 0; at < text.size(); ++n) {
                    // The first piece is empty (n = 0), then come 7919, 15838 and so on, wrapping
                    // below 100000: n = 13 gives 2947. The last is trimmed to what remains.
                    const qsizetype piece = qMin<qsizetype>((n * 7919) % 100000, text.size() - at);
                    if (at >= stopAt) {
                        // The replacing route reports this errno as OutOfMemory, checked below.
                        errno = ENOMEM;
                        return false;
                    }
                    if (!sink.write(QByteArrayView(text).sliced(at, piece)))
                        return false;
                    at += piece;
                }
                return true;
            };
        };
        const WriteResult stopped = FileReplace::writeWhole(path, pushUpTo(text.size() / 2));
        EXPECT_FALSE(stopped.ok);
        // In place, half the new text is already over the old, so the earlier content is looked
        // for in the kept copy. When replacing, the document itself must still hold it.
        if (secondName) {
            EXPECT_EQ(stopped.error.kind, FileError::Kind::WrittenInPart);
            EXPECT_EQ(readAll(stopped.error.keptCopy), earlier);
        } else {
            EXPECT_EQ(stopped.error.kind, FileError::Kind::OutOfMemory);
            EXPECT_EQ(readAll(path), earlier);
        }
        // The same path is saved again from the start, in the second round over a file left partly
        // written.
        const WriteResult written = FileReplace::writeWhole(path, pushUpTo(text.size()));
        ASSERT_TRUE(written.ok) << qPrintable(written.error.reason);
        EXPECT_EQ(readAll(path), text);
        EXPECT_EQ(docsEntries().size(), secondName ? 2 : 1) << qPrintable(docsEntries().join(u' '));
        QFile::remove(m_docs.file(QStringLiteral("lien.sec")));
    }
}

} // namespace
