// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "BenchWindow.h"
#include "Clorvane.h"
#include "DocumentFiles.h"
#include "FontSubstitutions.h"
#include "PrivateHome.h"

#include <cstdint>
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

// A document of one very long line (a base64 blob, a minified file) against the
// same characters broken into lines of 80, each loaded into the real window
// through the menu, in a process of its own. One JSON line per run:
//   prepare DIR [BYTES]  writes DIR/oneline.sec and DIR/lines.sec (10 MiB)
//   load DIR NAME        Load of DIR/NAME.sec, then scrolling: to the end and
//                        back, then 20 pages down and 20 single steps, each painted
namespace {

QByteArray blob(qsizetype size, bool lineBreaks)
{
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    out.reserve(size + size / 40);
    std::uint32_t seed = 2024;
    for (qsizetype i = 0; i < size; ++i) {
        if (lineBreaks && i > 0 && i % 80 == 0)
            out.append("\r\n", 2);
        seed = seed * 1103515245u + 12345u;
        out.append(Alphabet[(seed >> 16) % 64]);
    }
    return out;
}

int prepare(const QDir& dir, qsizetype size)
{
    for (const bool lines : {false, true}) {
        const QString name = lines ? QStringLiteral("lines.sec") : QStringLiteral("oneline.sec");
        if (!DocumentFiles::writeSecuredDocument(dir.filePath(name), blob(size, lines)).ok)
            return 1;
    }
    return 0;
}

void paint(QPlainTextEdit* editor)
{
    editor->viewport()->repaint();
    BenchWindow::settle();
}

qint64 scroll(QPlainTextEdit* editor)
{
    QElapsedTimer timer;
    timer.start();
    QScrollBar* bar = editor->verticalScrollBar();
    editor->moveCursor(QTextCursor::End);
    bar->setValue(bar->maximum());
    paint(editor);
    editor->moveCursor(QTextCursor::Start);
    bar->setValue(0);
    paint(editor);
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(editor, Qt::Key_PageDown);
        paint(editor);
    }
    for (int step = 0; step < 20; ++step) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        paint(editor);
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    const PrivateHome home;
    if (!home.ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(home.error()));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if ((args.size() == 3 || args.size() == 4) && args.at(1) == QStringLiteral("prepare"))
        return prepare(QDir(args.at(2)), args.size() == 4
                                             ? args.at(3).toLongLong()
                                             : BenchConfig::size(10 * BenchConfig::MiB, 256 << 10));
    if (args.size() != 4 || args.at(1) != QStringLiteral("load")) {
        std::fputs("usage: clorvane_bench_long_line prepare DIR [BYTES] | load DIR NAME\n", stderr);
        return 2;
    }
    const QDir dir(args.at(2));
    const QString name = args.at(3);
    // The program's own fonts: how long a line takes to lay out depends on them.
    FontSubstitutions::install();

    Clorvane window(dir.filePath(QStringLiteral("store.ini")));
    BenchWindow::show(window);
    const qint64 load =
        BenchWindow::loadThroughMenu(window, dir.filePath(name + QStringLiteral(".sec")));
    QPlainTextEdit* editor = BenchWindow::editor(window);
    const qint64 characters = editor->document()->characterCount();
    const qint64 scrolled = scroll(editor);
    std::printf("{\"name\":\"%s\",\"seconds\":%.4f,\"scroll_seconds\":%.4f,\"characters\":%lld}\n",
                qPrintable(name), load / 1e9, scrolled / 1e9, static_cast<long long>(characters));
    return 0;
}
