// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommonDialog.h"
#include "CaseName.h"
#include "ModalDriver.h"
#include "TempDir.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

// Checks CommonDialog in two ways: the conversion of its filter strings into Qt name filters, and
// its open dialog, shown for real over a temporary directory. A ModalDriver step is queued before
// showOpen(), looks at the dialog while it is up, then chooses a file or cancels. The properties
// are read back afterwards to see what the dialog changed.
struct FilterCase {
    const char* name;
    QString filter;
    QStringList nameFilters;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilterConversionTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversionTest, BecomesQtNameFilters)
{
    EXPECT_EQ(CommonDialog::toQtNameFilters(GetParam().filter), GetParam().nameFilters);
}

// The string alternates descriptions and pattern lists between bars. "Texte|*.txt; *.ini |Tout|*"
// gives two filters, with semicolons and stray spaces reduced to single spaces. A description
// without patterns gets "*", an empty description is replaced by the patterns themselves, and
// empty patterns, as in "*.a;;*.b", are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConversionTest,
    ::testing::ValuesIn(std::vector<FilterCase>{
        {"SecuredDocuments",
         QStringLiteral("Fichiers Sécurisés(*.sec)|*.sec"),
         {QStringLiteral("Fichiers Sécurisés(*.sec) (*.sec)")}},
        {"PlainDocuments",
         QStringLiteral("Documents (Documents)|*.Txt;*.Doc;*.Inf;*.Ini"),
         {QStringLiteral("Documents (Documents) (*.Txt *.Doc *.Inf *.Ini)")}},
        {"SeveralPairs",
         QStringLiteral("Texte|*.txt; *.ini |Tout|*"),
         {QStringLiteral("Texte (*.txt *.ini)"), QStringLiteral("Tout (*)")}},
        {"DescriptionWithoutPatterns", QStringLiteral("Tout"), {QStringLiteral("Tout (*)")}},
        {"PatternsWithoutDescription",
         QStringLiteral("|*.a;;*.b"),
         {QStringLiteral("*.a *.b (*.a *.b)")}},
        {"Empty", QString(), {}},
    }),
    CaseName());

// The files a file dialog lists in its current directory, once its file system
// model, which gathers them in a thread of its own, shows all of `expected`.
QStringList offeredFiles(QFileDialog* dialog, const QStringList& expected)
{
    // The name Qt gives the list inside its own dialog widget. A native platform dialog has no
    // such child.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    (void)QTest::qWaitFor([&] {
        // The condition runs again on each poll, so names from the previous look must go first.
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            // An entry that is listed but disabled can't be chosen, so it doesn't count as
            // offered.
            if (view->model()->flags(index) & Qt::ItemIsEnabled)
                names.append(index.data().toString());
        }
        // Waits for the expected names but allows others, which are returned too and make the
        // caller's comparison fail. After a timeout the incomplete list is returned and fails in
        // the same way.
        return std::all_of(expected.cbegin(), expected.cend(),
                           [&](const QString& name) { return names.contains(name); });
    });
    // Sorting is by character code, capitals first, so expected lists must be written that way:
    // "B.SEC", "a.sec", "sub".
    names.sort();
    return names;
}

class CommonDialogTest : public ::testing::Test {
protected:
    // Creates empty files whose extensions differ in case, plus one subdirectory. The file names
    // and "sub" must agree with the offered lists in the cases below.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_temp.path()).mkdir(QStringLiteral("sub")));
        for (const char* name :
             {"notes.txt", "LIRE.TXT", "report.doc", "a.sec", "B.SEC", "x.bin"}) {
            QFile file(m_temp.file(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    TempDir m_temp;
    // Declared before m_comm, which is given its address, so the parent is built first and
    // destroyed last.
    QWidget m_parent;
    CommonDialog m_comm{&m_parent};
};

struct OfferCase {
    const char* name;
    QString filter;
    QString choose;
    QStringList offered; // sorted, directories included
};

void PrintTo(const OfferCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommonDialogOfferTest : public CommonDialogTest,
                              public ::testing::WithParamInterface<OfferCase> {};

TEST_P(CommonDialogOfferTest, OffersMatchingFilesWhateverTheirCaseAndKeepsTheChoice)
{
    const OfferCase& c = GetParam();
    m_comm.setDialogTitle(QStringLiteral("Entregistrer Votre Texte"));
    m_comm.setFilter(c.filter);
    // No such file exists. The name serves to show that the dialog opens in the directory of the
    // earlier file.
    m_comm.setFileName(m_temp.file(QStringLiteral("earlier.sec")));

    QStringList offered;
    QString directory;
    ModalDriver driver;
    // Runs while showOpen() is waiting. The directory and the list have to be read before
    // chooseFile, which ends the dialog.
    driver.then([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        directory = files->directory().absolutePath();
        offered = offeredFiles(files, c.offered);
        ModalDriver::chooseFile(m_temp.file(c.choose))(dialog);
    });
    ASSERT_TRUE(m_comm.showOpen());

    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(driver.seen().constFirst().caption, QStringLiteral("Entregistrer Votre Texte"));
    EXPECT_EQ(directory, QDir(m_temp.path()).absolutePath());
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(m_comm.fileName(), m_temp.file(c.choose));
    // The filter must come back in the form it was set, not as the Qt name filters made from it.
    EXPECT_EQ(m_comm.filter(), c.filter);
    EXPECT_EQ(m_comm.dialogTitle(), QStringLiteral("Entregistrer Votre Texte"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CommonDialogOfferTest,
                         ::testing::ValuesIn(std::vector<OfferCase>{
                             {"SecuredDocuments",
                              QStringLiteral("Fichiers Sécurisés(*.sec)|*.sec"),
                              QStringLiteral("B.SEC"),
                              {QStringLiteral("B.SEC"), QStringLiteral("a.sec"),
                               QStringLiteral("sub")}},
                             {"PlainDocuments",
                              QStringLiteral("Documents (Documents)|*.Txt;*.Doc;*.Inf;*.Ini"),
                              QStringLiteral("notes.txt"),
                              {QStringLiteral("LIRE.TXT"), QStringLiteral("notes.txt"),
                               QStringLiteral("report.doc"), QStringLiteral("sub")}},
                         }),
                         CaseName());

TEST_F(CommonDialogTest, CancelFailsAndKeepsTheEarlierFileNameAndSettings)
{
    const QString earlier = m_temp.file(QStringLiteral("notes.txt"));
    m_comm.setFileName(earlier);
    // With this set, a cancelled dialog is still reported through the false result of showOpen(),
    // and the flag itself must survive the call.
    m_comm.setCancelError(true);
    m_comm.setFilter(QStringLiteral("Tout|*"));
    ModalDriver driver;
    driver.then(ModalDriver::cancel());

    EXPECT_FALSE(m_comm.showOpen());
    // Shows that the cancel step really ran, so the false result comes from a dialog that was
    // shown and dismissed.
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(driver.problems(), QString());
    EXPECT_EQ(m_comm.fileName(), earlier);
    EXPECT_TRUE(m_comm.cancelError());
    EXPECT_EQ(m_comm.filter(), QStringLiteral("Tout|*"));
}

TEST_F(CommonDialogTest, StartsInTheWorkingDirectoryWhenNoFileWasChosenYet)
{
    QString directory;
    ModalDriver driver;
    // No file name has been set on m_comm here, so the directory seen is the default one.
    // Cancelling afterwards lets showOpen() return.
    driver.then([&](QWidget* dialog) {
        directory = qobject_cast<QFileDialog*>(dialog)->directory().absolutePath();
        ModalDriver::cancel()(dialog);
    });
    EXPECT_FALSE(m_comm.showOpen());
    EXPECT_EQ(directory, QDir::currentPath());
}

} // namespace
