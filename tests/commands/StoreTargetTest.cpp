// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandsFixture.h"
#include "CommandTexts.h"

#include <QDir>
#include <unistd.h>

// The password store is never the target of a document: whichever way the
// window came to name it (Load, Open, a link or a hard link, the save panel),
// a save there is refused and the store keeps every entry.
namespace {

using Answer = UserDialogs::Answer;
namespace Texts = CommandTexts;

class StoreTargetTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        protect(path(QStringLiteral("other.sec")), QStringLiteral("pw"));
        storeBefore = readBytes(temp.storePath());
    }

    void expectStoreKept()
    {
        EXPECT_EQ(readBytes(temp.storePath()), storeBefore);
        const PasswordStore::Value kept = store.read(path(QStringLiteral("other.sec")));
        ASSERT_TRUE(kept.ok);
        EXPECT_TRUE(PasswordStore::verify(QStringLiteral("pw"), kept.verifier));
    }

    QByteArray storeBefore;
};

TEST_F(StoreTargetTest, SaveAfterLoadOrOpenOfTheStoreIsRefused)
{
    const QString hardLink = path(QStringLiteral("copie.ini"));
    ASSERT_EQ(::link(QFile::encodeName(temp.storePath()).constData(),
                     QFile::encodeName(hardLink).constData()),
              0);
    const QString symLink = path(QStringLiteral("lien.sec"));
    ASSERT_TRUE(QFile::link(temp.storePath(), symLink));

    for (const QString& name : {temp.storePath(), hardLink, symLink}) {
        SCOPED_TRACE(name.toStdString());
        window.comm.choose(name);
        commands.open();
        ASSERT_EQ(window.title(), name);
        window.text = QStringLiteral("écrasé");
        dialogs.message(Texts::ScramblePlainFile.arg(name), Answer::Yes)
            .message(Texts::WouldReplaceStore.arg(name));
        commands.save();
        expectStoreKept();
    }

    window.comm.choose(temp.storePath());
    commands.load();
    ASSERT_EQ(window.title(), temp.storePath());
    ASSERT_TRUE(window.saveEnabled);
    dialogs.message(Texts::WouldReplaceStore.arg(temp.storePath()));
    commands.save();
    expectStoreKept();
    EXPECT_TRUE(QFileInfo(symLink).isSymLink());
}

// The panel adds ".sec", so it reaches the store only through a name that
// leads there; with a password or without, nothing is written or recorded.
TEST_F(StoreTargetTest, PanelSaveNamingTheStoreIsRefused)
{
    const QString symLink = path(QStringLiteral("piège.sec"));
    ASSERT_TRUE(QFile::link(temp.storePath(), symLink));
    window.directory = temp.path();
    window.name = QStringLiteral("piège");
    window.text = QStringLiteral("écrasé");

    dialogs.message(Texts::AskPutPassword, Answer::No)
        .message(Texts::WouldReplaceStore.arg(symLink));
    panel.panelSave();
    expectStoreKept();

    dialogs.message(Texts::AskPutPassword, Answer::Yes)
        .type(Texts::AskNewPassword, QStringLiteral("nouveau"))
        .type(Texts::ConfirmNewPassword, QStringLiteral("nouveau"))
        .message(Texts::WouldReplaceStore.arg(symLink));
    panel.panelSave();
    expectStoreKept();
    EXPECT_EQ(window.title(), CommandTexts::ApplicationTitle);
    EXPECT_TRUE(QFileInfo(symLink).isSymLink());
    EXPECT_TRUE(store.read(symLink).verifier.isEmpty());
}

// Another file of the same name elsewhere, or one beside the store, is saved.
TEST_F(StoreTargetTest, OtherFilesBesideTheStoreAreSaved)
{
    const QString beside =
        QFileInfo(temp.storePath()).absolutePath() + QStringLiteral("/notes.sec");
    const QString sameName = path(QStringLiteral("clorvane.ini"));
    for (const QString& target : {beside, sameName}) {
        writeBytes(target, "old");
        window.setTitle(target);
        window.text = QStringLiteral("neuf");
        commands.save();
        EXPECT_EQ(readBytes(target), securedBytes("neuf"));
    }
    expectStoreKept();
}

} // namespace
