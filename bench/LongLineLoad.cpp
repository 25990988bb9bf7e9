// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "BenchWindow.h"
#include "Clorvane.h"
#include "DocumentFiles.h"
#include "editor/LongLines.h"
#include "FontSubstitutions.h"
#include "HeadlessProgram.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <vector>

// Documents of one very long line against the same characters broken into
// lines of 80, each loaded into the real window through the menu, in a process
// of its own. The characters are of every kind a long line is made of, most
// with no line-break opportunity at all. One JSON line per run:
//   prepare DIR [BYTES]  writes DIR/KIND-SIZE-one.sec and DIR/KIND-SIZE-lines.sec
//                        for every kind at BYTES (10 MiB), and the letters at a
//                        tenth and a hundredth of it
//   load DIR NAME [TIMES] Load of DIR/NAME.sec (the median of TIMES Loads one
//                        after the other, for a document loaded in a few
//                        milliseconds, where one stall of the machine would
//                        be most of a single figure), then scrolling: to the end and back,
//                        20 pages down and 20 single steps, each painted; then, in
//                        the middle of the text, ten times a character typed, its
//                        undo, a Backspace and an Enter, each painted; and the
//                        process's peak memory
namespace {

struct Kind {
    const char* name;
    // The characters a line of this kind is drawn from, at random.
    QByteArray alphabet;
};

const std::array<Kind, 8> Kinds = {{
    {"letters", "abcdefghijklmnopqrstuvwxyz"},
    {"digits", "0123456789"},
    {"repeated", "a"},
    {"spaces", " "},
    {"tabs", "\t"},
    // Letters and signs of the code page: accents, ligatures, quotes, euro.
    {"cp1252", "\xE9\xE8\xE0\xE7\xF9\xEA\xEB\xEE\xF4\xC9\xC0\xE6\x9C\xDF\xF1\xFC\x80\x92\x93\x94"
               "\xAB\xBB\xB0\xA7\x85\x96"},
    {"base64", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    // All of the above in runs of a few characters, punctuation and spaces too.
    {"mix", "abcdefghijklmnopqrstuvwxyz0123456789 \t\xE9\xE8\xE0\xE7\x80\x92+/=.,;:-_()"},
}};

QByteArray document(const QByteArray& alphabet, qsizetype size, bool lineBreaks)
{
    QByteArray out;
    out.reserve(size + size / 40);
    std::uint32_t seed = 2024;
    for (qsizetype i = 0; i < size; ++i) {
        if (lineBreaks && i > 0 && i % 80 == 0)
            out.append("\r\n", 2);
        seed = seed * 1103515245u + 12345u;
        out.append(alphabet.at((seed >> 16) % alphabet.size()));
    }
    return out;
}

QString sizeName(qsizetype size)
{
    return size >= BenchConfig::MiB ? QString::number(size / BenchConfig::MiB) + u'M'
                                    : QString::number(size >> 10) + u'K';
}

int prepare(const QDir& dir, qsizetype size)
{
    const auto write = [&dir](const Kind& kind, qsizetype bytes) {
        for (const bool lines : {false, true}) {
            const QString name = QStringLiteral("%1-%2-%3.sec")
                                     .arg(QLatin1String(kind.name), sizeName(bytes),
                                          lines ? QStringLiteral("lines") : QStringLiteral("one"));
            if (!DocumentFiles::writeSecuredDocument(dir.filePath(name),
                                                     document(kind.alphabet, bytes, lines))
                     .ok)
                return false;
        }
        return true;
    };
    for (const Kind& kind : Kinds)
        if (!write(kind, size))
            return 1;
    return write(Kinds[0], size / 10) && write(Kinds[0], size / 100) ? 0 : 1;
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

// Milliseconds of one key, to the repaint it causes.
double timedKey(QPlainTextEdit* editor, Qt::Key key, const QString& text = QString())
{
    QElapsedTimer timer;
    timer.start();
    if (key == Qt::Key_Z)
        QTest::keyClick(editor, key, Qt::ControlModifier);
    else if (!text.isEmpty())
        QTest::keyClicks(editor, text);
    else
        QTest::keyClick(editor, key);
    paint(editor);
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Keys {
    double typed, undo, backspace, enter, cut;
};

Keys typeInTheMiddle(QPlainTextEdit* editor)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
    editor->setFocus();
    paint(editor);
    std::vector<double> typed, undo, backspace, enter, cut;
    for (int round = 0; round < 10; ++round) {
        typed.push_back(timedKey(editor, Qt::Key_X, QStringLiteral("x")));
        undo.push_back(timedKey(editor, Qt::Key_Z));
        backspace.push_back(timedKey(editor, Qt::Key_Backspace));
        enter.push_back(timedKey(editor, Qt::Key_Return));
        // The line as it was, for the next round.
        editor->undo();
        editor->undo();
        paint(editor);
        // The paragraph grown, untimed, to the longest one may be, then a
        // character at its end that takes it past: the key and its cut.
        QTextCursor fill = editor->textCursor();
        const QTextBlock block = fill.block();
        const int length = block.length() - 1;
        fill.setPosition(block.position() + length);
        fill.insertText(QString(std::max<int>(0, int(LongLines::DefaultLongest) - length), u'y'));
        editor->setTextCursor(fill);
        paint(editor);
        cut.push_back(timedKey(editor, Qt::Key_X, QStringLiteral("x")));
        editor->undo();
        editor->undo();
        cursor.setPosition(editor->document()->characterCount() / 2);
        editor->setTextCursor(cursor);
        paint(editor);
    }
    return {median(typed), median(undo), median(backspace), median(enter), median(cut)};
}

} // namespace

int main(int argc, char** argv)
{
    const HeadlessProgram program;
    if (!program.ready())
        return 1;
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if ((args.size() == 3 || args.size() == 4) && args.at(1) == QStringLiteral("prepare"))
        return prepare(QDir(args.at(2)), args.size() == 4
                                             ? args.at(3).toLongLong()
                                             : BenchConfig::size(10 * BenchConfig::MiB, 256 << 10));
    if ((args.size() != 4 && args.size() != 5) || args.at(1) != QStringLiteral("load")) {
        std::fputs("usage: clorvane_bench_long_line prepare DIR [BYTES] | load DIR NAME [TIMES]\n",
                   stderr);
        return 2;
    }
    const QDir dir(args.at(2));
    const QString name = args.at(3);
    // The program's own fonts: how long a line takes to lay out depends on them.
    FontSubstitutions::install();

    Clorvane window(dir.filePath(QStringLiteral("store.ini")));
    BenchWindow::show(window);
    const int times = args.size() == 5 ? std::max(1, args.at(4).toInt()) : 1;
    std::vector<double> loads;
    for (int time = 0; time < times; ++time)
        loads.push_back(double(
            BenchWindow::loadThroughMenu(window, dir.filePath(name + QStringLiteral(".sec")))));
    const double load = median(loads);
    QPlainTextEdit* editor = BenchWindow::editor(window);
    const qint64 characters = editor->document()->characterCount();
    const qint64 scrolled = scroll(editor);
    const Keys keys = typeInTheMiddle(editor);
    std::printf("{\"name\":\"%s\",\"seconds\":%.4f,\"scroll_seconds\":%.4f,\"characters\":%lld,"
                "\"typed_ms\":%.2f,\"undo_ms\":%.2f,\"backspace_ms\":%.2f,\"enter_ms\":%.2f,"
                "\"cut_ms\":%.2f,\"peak_kib\":%lld}\n",
                qPrintable(name), load / 1e9, scrolled / 1e9, static_cast<long long>(characters),
                keys.typed, keys.undo, keys.backspace, keys.enter, keys.cut,
                static_cast<long long>(BenchWindow::peakResidentKiB()));
    return 0;
}
