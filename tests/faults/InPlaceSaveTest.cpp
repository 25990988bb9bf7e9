// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "CommandTexts.h"
#include "DocumentCodePage.h"
#include "FaultTexts.h"
#include "FileBytes.h"
#include "FileModes.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

// Enregistrer over a document that can only be written in place: the user may
// write the file but not create files in its folder. The earlier content is
// first copied to the user's state folder; a save that fails midway (here a
// file-size limit, as a full disk would) names that copy instead of claiming
// the file is unchanged. Runs as an unprivileged user, since root may create
// files in any folder.
namespace {

const char* const StateEnv = "XDG_STATE_HOME";

class InPlaceSave : public CommandsFixture {
protected:
    // In the parent, runs the test again as an unprivileged user with a state
    // folder of its own, and returns true; in the child, returns false.
    bool runInChild()
    {
        const auto run = ChildTest::rerunSaveAsUnprivileged();
        if (!run)
            return false;
        EXPECT_TRUE(run->passed) << qPrintable(run->output);
        return true;
    }

    // A loaded document in a folder that is then made read-only.
    QString loadInReadOnlyFolder(const QByteArray& earlierText)
    {
        const QString docs = path(QStringLiteral("docs"));
        EXPECT_TRUE(QDir().mkpath(docs));
        const QString doc = docs + QStringLiteral("/lettre.sec");
        writeSecured(doc, earlierText);
        window.comm.choose(doc);
        commands.load();
        EXPECT_EQ(window.title(), doc);
        EXPECT_TRUE(setMode(docs, 0555));
        return doc;
    }

    QString copies() const
    {
        return QDir::cleanPath(qEnvironmentVariable(StateEnv) + QStringLiteral("/Clorvane"));
    }
    QStringList copiesLeft() const
    {
        return QDir(copies()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

TEST_F(InPlaceSave, FailureMidwayNamesTheCopyOfTheEarlierDocument)
{
    if (runInChild())
        return;
    const QByteArray earlier = FaultTexts::documentText(10 << 10, 'e');
    const QString doc = loadInReadOnlyFolder(earlier);
    window.text = DocumentCodePage::toEditorText(FaultTexts::documentText(256 << 10, 'n'));

    // Past 64 KiB a write fails with EFBIG instead of the process being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{64 << 10, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &fileSize), 0);
    dialogs.messageContaining(QStringLiteral("Le document a été écrit en partie."));
    commands.save();
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);

    ASSERT_EQ(copiesLeft().size(), 1);
    const QString copy = copies() + QLatin1Char('/') + copiesLeft().first();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    const QString shown = dialogs.shown.last();
    EXPECT_EQ(shown, CommandTexts::WrittenInPart.arg(doc, QStringLiteral("File too large"), copy));
    EXPECT_FALSE(shown.contains(QStringLiteral("n'a pas été modifié")));
    EXPECT_EQ(readBytes(copy), securedBytes(earlier))
        << "the copy is the earlier file, byte for byte";
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(modeOf(copies()), 0700u);
    setMode(QFileInfo(doc).path(), 0755);
}

TEST_F(InPlaceSave, CompleteSaveRemovesTheCopy)
{
    if (runInChild())
        return;
    const QString doc = loadInReadOnlyFolder("ancien texte, un peu plus long que le nouveau");
    window.text = QStringLiteral("nouveau texte");
    commands.save();
    setMode(QFileInfo(doc).path(), 0755);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << qPrintable(dialogs.shown.join(QLatin1Char('\n')));
    EXPECT_EQ(readBytes(doc), securedBytes("nouveau texte"));
    EXPECT_TRUE(copiesLeft().isEmpty());
}

TEST_F(InPlaceSave, WithoutACopyNothingIsWritten)
{
    if (runInChild())
        return;
    const QByteArray earlier("ancien texte");
    const QString doc = loadInReadOnlyFolder(earlier);
    // A state folder the user cannot make anything in.
    const QString locked = path(QStringLiteral("etat"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(setMode(locked, 0555));
    const QByteArray previousState = qgetenv(StateEnv);
    qputenv(StateEnv, QFile::encodeName(locked));

    window.text = QStringLiteral("nouveau texte");
    dialogs.message(CommandTexts::NoSafetyCopy.arg(doc, locked + QStringLiteral("/Clorvane"),
                                                   QStringLiteral("Permission denied")));
    commands.save();
    qputenv(StateEnv, previousState);
    setMode(QFileInfo(doc).path(), 0755);
    EXPECT_EQ(readBytes(doc), securedBytes(earlier));
}

} // namespace
