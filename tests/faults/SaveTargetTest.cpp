// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaseName.h"
#include "ChildTest.h"
#include "CommandsFixture.h"
#include "FileBytes.h"
#include "FileModes.h"

#include <QDir>
#include <QFileInfo>

// Save (the Fichier menu's Enregistrer) over a document whose file or folder
// changed since it was loaded. Each case either writes the new text where the
// user expects it or reports the failure with the path and the system's reason
// and keeps the earlier file and the editor's text. As root the whole test runs
// again as an unprivileged user, since root writes through any mode.
namespace {

enum class Outcome { Saved, Refused };

struct TargetCase {
    const char* name;
    // Turns the loaded document `doc` (in the folder `docs`) into the fault and
    // returns the path Save will write to, if it is not `doc`.
    QString (*fault)(const QString& docs, const QString& doc);
    Outcome outcome;
    const char* reason; // part of the system's reason for a refusal
    // Where the new text must be found after a save, if not at the saved path.
    QString (*writtenAt)(const QString& docs) = nullptr;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

QString keep(const QString&, const QString&)
{
    return {};
}

const TargetCase Cases[] = {
    {"WritableFile", keep, Outcome::Saved, ""},
    {"ReadOnlyFile",
     [](const QString&, const QString& doc) {
         EXPECT_TRUE(setMode(doc, 0444));
         return QString();
     },
     Outcome::Refused, "Permission denied"},
    // Nothing can be made beside it, so it is written in place.
    {"WritableFileInReadOnlyFolder",
     [](const QString& docs, const QString&) {
         EXPECT_TRUE(setMode(docs, 0555));
         return QString();
     },
     Outcome::Saved, ""},
    {"NewFileInReadOnlyFolder",
     [](const QString& docs, const QString&) {
         EXPECT_TRUE(setMode(docs, 0555));
         return docs + QStringLiteral("/nouveau.sec");
     },
     Outcome::Refused, "Permission denied"},
    {"ReadOnlyFileInReadOnlyFolder",
     [](const QString& docs, const QString& doc) {
         EXPECT_TRUE(setMode(doc, 0444));
         EXPECT_TRUE(setMode(docs, 0555));
         return QString();
     },
     Outcome::Refused, "Permission denied"},
    {"FileReplacedByAFolder",
     [](const QString&, const QString& doc) {
         EXPECT_TRUE(QFile::remove(doc));
         EXPECT_TRUE(QDir().mkdir(doc));
         return QString();
     },
     Outcome::Refused, "dossier"},
    {"FolderVanished",
     [](const QString& docs, const QString&) {
         EXPECT_TRUE(QDir(docs).removeRecursively());
         return QString();
     },
     Outcome::Refused, "No such file or directory"},
    {"SymbolicLink",
     [](const QString& docs, const QString& doc) {
         EXPECT_TRUE(QFile::rename(doc, docs + QStringLiteral("/cible.sec")));
         EXPECT_TRUE(QFile::link(QStringLiteral("cible.sec"), doc));
         return QString();
     },
     Outcome::Saved, "", [](const QString& docs) { return docs + QStringLiteral("/cible.sec"); }},
    {"DanglingSymbolicLink",
     [](const QString& docs, const QString& doc) {
         EXPECT_TRUE(QFile::remove(doc));
         EXPECT_FALSE(QFileInfo::exists(docs + QStringLiteral("/manquant.sec")));
         EXPECT_TRUE(QFile::link(QStringLiteral("manquant.sec"), doc));
         return QString();
     },
     Outcome::Saved, "",
     [](const QString& docs) { return docs + QStringLiteral("/manquant.sec"); }},
};

class SaveTarget : public CommandsFixture, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(SaveTarget, SavesWhereExpectedOrReportsAndKeepsEverything)
{
    if (const auto run = ChildTest::rerunSaveAsUnprivileged()) {
        EXPECT_TRUE(run->passed) << qPrintable(run->output);
        return;
    }
    const TargetCase& c = GetParam();
    const QString docs = path(QStringLiteral("docs"));
    ASSERT_TRUE(QDir().mkpath(docs));
    const QString doc = docs + QStringLiteral("/lettre.sec");
    const QByteArray earlier = securedBytes("ancien texte");
    writeBytes(doc, earlier);
    window.comm.choose(doc);
    commands.load();
    ASSERT_EQ(window.title(), doc);

    QString target = c.fault(docs, doc);
    if (target.isEmpty())
        target = doc;
    else
        window.setTitle(target);
    window.text = QStringLiteral("nouveau texte");
    if (c.outcome == Outcome::Refused)
        dialogs.messageContaining(QStringLiteral("« %1 »").arg(target));

    commands.save();

    const QString written = c.writtenAt ? c.writtenAt(docs) : target;
    const QByteArray onDisk = readBytes(written);
    setMode(docs, 0755);
    EXPECT_EQ(window.title(), target);
    EXPECT_EQ(window.text, QStringLiteral("nouveau texte")) << "the editor keeps the text";
    if (c.outcome == Outcome::Saved) {
        EXPECT_TRUE(dialogs.shown.isEmpty()) << qPrintable(dialogs.shown.join(QLatin1Char('\n')));
        EXPECT_EQ(onDisk, securedBytes("nouveau texte"));
        EXPECT_EQ(QFileInfo(doc).isSymLink(), c.writtenAt != nullptr) << "the link stays a link";
    } else {
        ASSERT_FALSE(dialogs.shown.isEmpty());
        EXPECT_TRUE(dialogs.shown.last().contains(QString::fromLatin1(c.reason)))
            << qPrintable(dialogs.shown.last());
        if (QFileInfo(doc).isFile()) {
            EXPECT_EQ(readBytes(doc), earlier);
        }
        EXPECT_FALSE(QFileInfo(target).isFile() && target != doc) << "no new file may appear";
    }
    if (QFileInfo::exists(docs)) {
        QStringList expected;
        if (c.writtenAt)
            expected << QFileInfo(written).fileName();
        if (!QFileInfo(doc).isDir())
            expected << QStringLiteral("lettre.sec");
        expected.sort();
        EXPECT_EQ(filesIn(docs), expected) << "no temporary file may be left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveTarget, ::testing::ValuesIn(Cases), CaseName());

} // namespace
