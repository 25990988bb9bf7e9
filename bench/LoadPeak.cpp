// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "BenchWindow.h"
#include "Clorvane.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "HeadlessProgram.h"
#include "SampleDocument.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

// Peak memory can only be told apart in a process of its own, so this program
// does one thing per run and prints its time and the process's peak resident
// memory as one JSON line:
//   prepare DIR         writes DIR/sample.sec and DIR/sample.utf16, the same text
//   load DIR            Load of sample.sec into the real window, through the menu
//   setPlainText DIR    setPlainText of the text, read straight into a QString,
//                       in the same kind of window
namespace {

int prepare(const QDir& dir)
{
    QByteArray document = sampleDocument(BenchConfig::editorDocument());
    const QString text = DocumentCodePage::toEditorText(document);
    QFile utf16(dir.filePath(QStringLiteral("sample.utf16")));
    if (!utf16.open(QIODevice::WriteOnly) ||
        utf16.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) !=
            text.size() * 2)
        return 1;
    return DocumentFiles::writeSecuredDocument(dir.filePath(QStringLiteral("sample.sec")),
                                               std::move(document))
                   .ok
               ? 0
               : 1;
}

QString readUtf16(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QString text(file.size() / 2, Qt::Uninitialized);
    if (file.read(reinterpret_cast<char*>(text.data()), text.size() * 2) != text.size() * 2)
        qFatal("short read of %s", qPrintable(path));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const HeadlessProgram program;
    if (!program.ready())
        return 1;
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: clorvane_bench_load_peak prepare|load|setPlainText DIR\n", stderr);
        return 2;
    }
    const QString mode = args.at(1);
    const QDir dir(args.at(2));
    if (mode == QStringLiteral("prepare"))
        return prepare(dir);

    Clorvane window(dir.filePath(QStringLiteral("store.ini")));
    BenchWindow::show(window);
    qint64 nanoseconds = 0;
    if (mode == QStringLiteral("load")) {
        nanoseconds =
            BenchWindow::loadThroughMenu(window, dir.filePath(QStringLiteral("sample.sec")));
    } else if (mode == QStringLiteral("setPlainText")) {
        QString text = readUtf16(dir.filePath(QStringLiteral("sample.utf16")));
        QElapsedTimer timer;
        timer.start();
        BenchWindow::editor(window)->setPlainText(text);
        text = QString();
        BenchWindow::settle();
        nanoseconds = timer.nsecsElapsed();
    } else {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    const qsizetype shown = BenchWindow::editor(window)->document()->characterCount();
    std::printf("{\"mode\":\"%s\",\"seconds\":%.4f,\"peak_kib\":%lld,\"characters\":%lld}\n",
                qPrintable(mode), nanoseconds / 1e9,
                static_cast<long long>(BenchWindow::peakResidentKiB()),
                static_cast<long long>(shown));
    return 0;
}
