// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "ModalDriver.h"
#include "WindowFixture.h"

#include <QMenuBar>
#include <QTreeWidgetItem>

namespace {

using SavePanelListsTest = WindowFixture;

// Takes column 0 in the order of items(), so comparing the result checks the order of the rows as
// well as their texts.
QStringList shownTexts(const DirectoryList* list)
{
    QStringList texts;
    for (const QTreeWidgetItem* item : list->items())
        texts.append(item->text(0));
    return texts;
}

TEST_F(SavePanelListsTest, ShowsTheAncestorsThenTheSubdirectoriesOfTheCurrentPath)
{
    const QString top = makeDir(QStringLiteral("haut"));
    // Gives the list things to leave out: profond lies one level too deep, .cache is hidden, and
    // the file written below is no directory. None of the three is in the expected rows.
    for (const char* sub : {"haut/beta", "haut/Alpha", "haut/gamma/profond", "haut/.cache"})
        makeDir(QString::fromLatin1(sub));
    writeBytes(path(QStringLiteral("haut/fichier.txt")), "x");

    ASSERT_TRUE(dir1()->setPath(top));

    QStringList expected;
    QTreeWidgetItem* ancestor = nullptr;
    // Walks up from the current path and prepends each name, so /tmp/x/haut gives "/", "tmp", "x",
    // "haut". The root is written out because its dirName is empty, and the loop ends after adding
    // it.
    for (QDir dir(top);; dir.cdUp()) {
        expected.prepend(dir.isRoot() ? QStringLiteral("/") : dir.dirName());
        if (dir.isRoot())
            break;
    }
    // Taken before the subdirectories are appended, so items[depth - 1] is the current path and
    // items[depth] its first subdirectory. With the four rows of /tmp/x/haut those are indexes 3
    // and 4.
    const int depth = int(expected.size());
    expected << QStringLiteral("Alpha") << QStringLiteral("beta") << QStringLiteral("gamma");
    EXPECT_EQ(shownTexts(dir1()), expected);

    // Each ancestor holds the next one; the subdirectories hang below the current path.
    const QList<QTreeWidgetItem*> items = dir1()->items();
    // Starts at 1, as the root has no row before it.
    for (int i = 1; i < depth; ++i) {
        ancestor = items[i - 1];
        EXPECT_EQ(items[i]->parent(), ancestor);
    }
    EXPECT_EQ(DirectoryList::pathOf(items[depth - 1]), top);
    EXPECT_EQ(DirectoryList::pathOf(items[depth]), top + QStringLiteral("/Alpha"));
    EXPECT_EQ(items[depth]->parent(), items[depth - 1]);
    // Highlighted, and the current row only once the list has the focus.
    const QModelIndexList highlighted = dir1()->selectionModel()->selectedIndexes();
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted.first().data().toString(), QStringLiteral("haut"));
    EXPECT_EQ(dir1()->currentItem(), nullptr);
    EXPECT_EQ(window->directoryPath(), top);
}

TEST_F(SavePanelListsTest, DoubleClickOrEnterOpensADirectoryAndASingleClickOnlyChoosesIt)
{
    const QString top = makeDir(QStringLiteral("haut"));
    makeDir(QStringLiteral("haut/bas/fond"));
    ASSERT_TRUE(dir1()->setPath(top));
    // Brings the panel into view; the pending events are then handled so that it is laid out
    // before the clicks arrive.
    entry("mnuenreg")->trigger();
    QCoreApplication::processEvents();

    // Finds the row by path each time it is needed, so no item pointer is kept across a change of
    // directory, when the rows may be rebuilt.
    const auto itemNamed = [&](const char* relative) {
        return directoryItem(path(QString::fromLatin1(relative)));
    };

    QTreeWidgetItem* bas = itemNamed("haut/bas");
    ASSERT_NE(bas, nullptr);
    // The flag asks for a double click. After a single one the two paths differ: currentPath is
    // still the opened directory, while directoryPath is already the chosen one.
    clickDirectory(bas, false);
    EXPECT_EQ(dir1()->currentPath(), top);
    EXPECT_EQ(window->directoryPath(), top + QStringLiteral("/bas"));
    clickDirectory(bas, true);
    EXPECT_EQ(dir1()->currentPath(), top + QStringLiteral("/bas"));
    EXPECT_EQ(window->directoryPath(), top + QStringLiteral("/bas"));

    dir1()->setFocus();
    // Keys act on the current item, so it has to be set before Return is sent.
    dir1()->setCurrentItem(itemNamed("haut/bas/fond"));
    QTest::keyClick(dir1(), Qt::Key_Return);
    EXPECT_EQ(dir1()->currentPath(), top + QStringLiteral("/bas/fond"));
    EXPECT_EQ(window->directoryPath(), top + QStringLiteral("/bas/fond"));

    // Ancestor rows open in the same way, which is how the user gets back up; the keypad's Enter
    // is covered here too.
    dir1()->setCurrentItem(itemNamed("haut"));
    QTest::keyClick(dir1(), Qt::Key_Enter);
    EXPECT_EQ(dir1()->currentPath(), top);
    EXPECT_EQ(window->directoryPath(), top);
}

// A save goes to the folder the user sees highlighted, whether a click or the
// arrow keys put the highlight there, and not to the folder the list was opened on.
TEST_F(SavePanelListsTest, TheHighlightedFolderIsTheFolderTheSaveUses)
{
    const QString top = makeDir(QStringLiteral("haut"));
    const QString alpha = makeDir(QStringLiteral("haut/alpha"));
    const QString beta = makeDir(QStringLiteral("haut/beta"));
    ASSERT_TRUE(dir1()->setPath(top));
    window->setEditorText(QStringLiteral("texte"));
    // Saves under the given name, then triggers the menu entry again so that the next call finds
    // the panel in view. Clicking the name field first takes the focus away from the list, so the
    // folder used has to come from the highlight that remains.
    const auto saveAs = [&](const QString& name) {
        QTest::mouseClick(text2(), Qt::LeftButton);
        ModalDriver::typeText(text2(), name);
        ModalDriver driver;
        // Primed before Command1 is clicked, because the box that follows blocks until it is
        // answered.
        driver.then(ModalDriver::click(QMessageBox::No));
        QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
        EXPECT_EQ(driver.problems(), QString());
        entry("mnuenreg")->trigger();
        QCoreApplication::processEvents();
    };
    entry("mnuenreg")->trigger();
    QCoreApplication::processEvents();

    clickDirectory(directoryItem(alpha), false);
    saveAs(QStringLiteral("clic"));
    dir1()->setFocus();
    QTest::keyClick(dir1(), Qt::Key_Down);
    // Unless the arrow really moved from alpha to beta, the second save would prove nothing about
    // the keyboard.
    ASSERT_EQ(dir1()->currentItem(), directoryItem(beta));
    saveAs(QStringLiteral("fleche"));

    // The names were typed without an extension, so "clic" has to end up as clic.sec.
    EXPECT_EQ(filesIn(alpha), QStringList{QStringLiteral("clic.sec")});
    EXPECT_EQ(filesIn(beta), QStringList{QStringLiteral("fleche.sec")});
    EXPECT_EQ(filesIn(top), QStringList());
    // Highlighting and saving must not have opened another directory.
    EXPECT_EQ(dir1()->currentPath(), top);
}

// The ways in which showPanel brings the panel up. SaveAsAgain triggers the entry without putting
// the panel away first; the other two hide it and check that it is gone.
enum class Showing { SaveAs, SaveAsAgain, ResizedByHand };

struct RelistCase {
    const char* name;
    Showing showing;
};

void PrintTo(const RelistCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter through WithParamInterface because WindowFixture is already a GoogleTest
// fixture; TestWithParam would bring in a second Test base.
class SavePanelRelistTest : public WindowFixture, public ::testing::WithParamInterface<RelistCase> {
protected:
    // A failed ASSERT in here leaves just this function, so the calling test records the failure
    // and carries on.
    void showPanel()
    {
        switch (GetParam().showing) {
        case Showing::SaveAs:
            // Puts the panel out of sight, as the assertion below confirms, so that what follows
            // is a real change from hidden to shown.
            QTest::mouseClick(control<QLabel>("Label2"), Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(outOfSight(control<QWidget>("Dir1")));
            entry("mnuenreg")->trigger();
            break;
        case Showing::SaveAsAgain:
            entry("mnuenreg")->trigger();
            break;
        case Showing::ResizedByHand:
            QTest::mouseClick(control<QLabel>("Label2"), Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(outOfSight(control<QWidget>("Dir1")));
            // 7035 / 15 is 469, so the window becomes 469 pixels taller than its menu bar: 491
            // with a menu bar of 22.
            window->resize(window->width(), window->menuBar()->height() + 7035 / 15);
            break;
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(inSight(control<QWidget>("Dir1")));
    }
};

// The panel lists its folder again each time it is shown: a folder made since
// appears, the highlighted one stays highlighted, and a folder that has gone
// gives way to its nearest parent that still exists.
TEST_P(SavePanelRelistTest, ListsTheFolderAgainEachTimeThePanelIsShown)
{
    const QString top = makeDir(QStringLiteral("haut"));
    const QString kept = makeDir(QStringLiteral("haut/garde"));
    ASSERT_TRUE(dir1()->setPath(top));
    entry("mnuenreg")->trigger();
    QCoreApplication::processEvents();
    clickDirectory(directoryItem(kept), false);
    ASSERT_EQ(window->directoryPath(), kept);

    const QString made = makeDir(QStringLiteral("haut/nouveau"));
    // The new folder must not be listed yet, otherwise finding it after showPanel would say
    // nothing about relisting.
    ASSERT_EQ(directoryItem(made), nullptr);
    showPanel();
    EXPECT_NE(directoryItem(made), nullptr);
    EXPECT_EQ(dir1()->currentPath(), top);
    EXPECT_EQ(window->directoryPath(), kept);

    // Opens a folder two levels down and then deletes its parent, so both levels are gone and the
    // nearest one left is haut.
    const QString deep = makeDir(QStringLiteral("haut/parti/loin"));
    ASSERT_TRUE(dir1()->setPath(deep));
    ASSERT_TRUE(QDir(path(QStringLiteral("haut/parti"))).removeRecursively());
    showPanel();
    EXPECT_EQ(dir1()->currentPath(), top);
    EXPECT_EQ(window->directoryPath(), top);
    EXPECT_EQ(directoryItem(path(QStringLiteral("haut/parti"))), nullptr);
    // The drive list has to follow the move to the surviving parent.
    EXPECT_EQ(drive1()->currentIndex(), drive1()->driveIndexOf(top));
}

INSTANTIATE_TEST_SUITE_P(Showings, SavePanelRelistTest,
                         ::testing::Values(RelistCase{"SaveAs", Showing::SaveAs},
                                           RelistCase{"SaveAsAgain", Showing::SaveAsAgain},
                                           RelistCase{"ResizedByHand", Showing::ResizedByHand}),
                         CaseName());

TEST_F(SavePanelListsTest, ChoosingADriveMovesToItsRootThenToTheDirectoryLastShownThere)
{
    const QString first = makeDir(QStringLiteral("premier"));
    const QString second = makeDir(QStringLiteral("second"));
    makeDir(QStringLiteral("premier/a"));
    makeDir(QStringLiteral("second/b"));
    // Two temporary folders act as drives, so the test needs no real mounts. A label is shown in
    // brackets after the path; an empty one leaves the path alone.
    drive1()->setDrives({{first, QStringLiteral("UN")}, {second, QString()}});
    EXPECT_EQ(drive1()->itemText(0), first + QStringLiteral(" [UN]"));
    EXPECT_EQ(drive1()->itemText(1), second);
    ASSERT_TRUE(dir1()->setPath(first + QStringLiteral("/a")));
    EXPECT_EQ(drive1()->currentIndex(), 0);

    drive1()->setFocus();
    // The second drive has not been visited yet, so choosing it leads to its root.
    QTest::keyClick(drive1(), Qt::Key_Down);
    EXPECT_EQ(drive1()->currentIndex(), 1);
    EXPECT_EQ(window->directoryPath(), second);

    // Opens a folder on the second drive. From here on each drive has a last folder, premier/a and
    // second/b, and switching back and forth must return to those and not to the roots.
    ASSERT_TRUE(dir1()->setPath(second + QStringLiteral("/b")));
    QTest::keyClick(drive1(), Qt::Key_Up);
    EXPECT_EQ(window->directoryPath(), first + QStringLiteral("/a"));
    QTest::keyClick(drive1(), Qt::Key_Down);
    EXPECT_EQ(window->directoryPath(), second + QStringLiteral("/b"));

    // A directory opened on another drive selects that drive.
    ASSERT_TRUE(dir1()->setPath(first));
    EXPECT_EQ(drive1()->currentIndex(), 0);
}

TEST_F(SavePanelListsTest, MountedDrivesStartWithTheRootAndLeaveOutSystemMounts)
{
    const QList<DriveList::Drive> drives = DriveList::mountedDrives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.constFirst().rootPath, QStringLiteral("/"));
    for (const DriveList::Drive& drive : drives)
        EXPECT_TRUE(QFileInfo(drive.rootPath).isDir()) << drive.rootPath.toStdString();
    // The window's own list must offer the same number of drives.
    EXPECT_EQ(drive1()->count(), drives.size());

    // Sample mounts passed straight to isUserVolume, so none of them has to exist on the machine.
    struct Volume {
        const char* root;
        const char* type;
        bool listed;
    };
    // The type alone does not decide: tmpfs is listed at /tmp but not at /dev/shm, overlay at /
    // but not below /var/lib/docker, and vfat at /media/cle but not at /boot/efi.
    const Volume volumes[] = {
        {"/", "overlay", true},
        {"/home", "ext4", true},
        {"/media/cle", "vfat", true},
        {"/run/media/moi/CLE", "exfat", true},
        {"/tmp", "tmpfs", true},
        {"/proc", "proc", false},
        {"/sys/fs/cgroup", "cgroup2", false},
        {"/dev", "devtmpfs", false},
        {"/dev/shm", "tmpfs", false},
        {"/run/user/1000", "tmpfs", false},
        {"/run/lock", "tmpfs", false},
        {"/var/lib/docker/x", "overlay", false},
        {"/snap/core/1", "squashfs", false},
        {"/boot/efi", "vfat", false},
    };
    for (const Volume& v : volumes) {
        EXPECT_EQ(DriveList::isUserVolume(QString::fromLatin1(v.root), v.type), v.listed) << v.root;
    }
}

TEST_F(SavePanelListsTest, ChoosingTheRootDriveShowsTheRoot)
{
    // Checks the list as the window first filled it, before setDrives replaces it.
    ASSERT_EQ(drive1()->rootPath(0), QStringLiteral("/"));
    drive1()->setDrives({{QStringLiteral("/"), QString()}, {temp.path(), QString()}});
    ASSERT_TRUE(dir1()->setPath(temp.path()));
    // The temporary folder lies below "/" as well, so both drives contain it; the more specific
    // one has to be selected.
    ASSERT_EQ(drive1()->currentIndex(), 1);
    drive1()->setFocus();
    QTest::keyClick(drive1(), Qt::Key_Up);
    EXPECT_EQ(window->directoryPath(), QStringLiteral("/"));
}

// Runs as user 65534 (see ChildTest.h): only then does a mode of 000 keep
// a directory from being read.
class UnreadableTest : public WindowFixture {
protected:
    // Gives the owner access again before the fixture is destroyed, so that the locked folders can
    // be entered and deleted.
    void TearDown() override
    {
        for (const QString& locked : m_locked)
            QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Creates the inner folder first, as nothing can be added once the permissions are gone. An
    // empty permission set is mode 000, and the path is remembered for TearDown.
    QString lockedDir(const QString& relative)
    {
        const QString dir = makeDir(relative);
        makeDir(relative + QStringLiteral("/dedans"));
        EXPECT_TRUE(QFile::setPermissions(dir, {}));
        m_locked.append(dir);
        return dir;
    }
    QStringList m_locked;
};

TEST_F(UnreadableTest, AnUnreadableDirectorySaysSoAndTheListStaysWhereItWas)
{
    // A result means the test has already run in the child process, and this one merely passes on
    // its verdict and output. Without a result, the body below runs here.
    if (const auto child = ChildTest::rerunAsUnprivileged()) {
        EXPECT_TRUE(child->passed) << child->output.toStdString();
        return;
    }
    const QString top = makeDir(QStringLiteral("haut"));
    const QString locked = lockedDir(QStringLiteral("haut/ferme"));
    // Guards the premise: a privileged user could read the folder whatever its mode, and the rest
    // would test nothing.
    ASSERT_FALSE(QFileInfo(locked).isReadable());
    ASSERT_TRUE(dir1()->setPath(top));
    const QStringList before = shownTexts(dir1());

    // No driver is in place yet, so this call has to return false without opening a modal box.
    EXPECT_FALSE(dir1()->setPath(locked));
    QTreeWidgetItem* ferme = nullptr;
    // The folder is still listed by its parent although it cannot be read itself, so its row must
    // be found.
    for (QTreeWidgetItem* item : dir1()->items())
        if (item->text(0) == QStringLiteral("ferme"))
            ferme = item;
    ASSERT_NE(ferme, nullptr);
    ModalDriver driver;
    // Set before the key is sent, since the message blocks until Ok is clicked.
    driver.then(ModalDriver::click(QMessageBox::Ok));
    dir1()->setFocus();
    dir1()->setCurrentItem(ferme);
    QTest::keyClick(dir1(), Qt::Key_Return);

    EXPECT_EQ(driver.problems(), QString());
    // One message and no more; the ASSERT also protects the indexing below.
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen()[0].caption, QStringLiteral("Clorvane"));
    EXPECT_EQ(driver.seen()[0].text,
              QStringLiteral("Le dossier « %1 » ne peut pas être lu : accès refusé ou dossier "
                             "absent.")
                  .arg(locked));
    EXPECT_EQ(window->directoryPath(), top);
    // The rows must equal those taken before both attempts, so a failed opening leaves no partial
    // list behind.
    EXPECT_EQ(shownTexts(dir1()), before);
}

TEST_F(UnreadableTest, AnUnreadableDriveIsReportedAndBothListsGoBack)
{
    if (const auto child = ChildTest::rerunAsUnprivileged()) {
        EXPECT_TRUE(child->passed) << child->output.toStdString();
        return;
    }
    const QString readable = makeDir(QStringLiteral("lisible"));
    const QString locked = lockedDir(QStringLiteral("sans-support"));
    // The readable folder is drive 0 and the locked one drive 1, so a single Down key moves onto
    // the drive that cannot be read.
    drive1()->setDrives({{readable, QString()}, {locked, QStringLiteral("VIDE")}});
    ASSERT_TRUE(dir1()->setPath(readable));
    ModalDriver driver;
    driver.then(ModalDriver::click(QMessageBox::Ok));

    drive1()->setFocus();
    QTest::keyClick(drive1(), Qt::Key_Down);

    EXPECT_EQ(driver.problems(), QString());
    ASSERT_EQ(driver.seen().size(), 1);
    EXPECT_EQ(driver.seen()[0].caption, QStringLiteral("Clorvane"));
    EXPECT_EQ(driver.seen()[0].text,
              QStringLiteral("Le lecteur « %1 » ne peut pas être lu : il n'est pas prêt ou "
                             "l'accès est refusé.")
                  .arg(locked));
    // The key had already moved the selection to 1, so the failure has to bring it back to 0 and
    // leave the directory list on the readable folder.
    EXPECT_EQ(drive1()->currentIndex(), 0);
    EXPECT_EQ(window->directoryPath(), readable);
}

} // namespace
