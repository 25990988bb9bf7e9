// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchWindow.h"
#include "Clorvane.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "HeadlessProgram.h"
#include "Module1.h"
#include "SampleDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <unistd.h>

// A large document of lines of 80 through the real window, beside what the
// machine allows for the same bytes in the same run. Each run is a process of
// its own, so that its peak memory is its own; one JSON line per run:
//   prepare DIR MIB lf|crlf  writes DIR/NAME.sec, NAME being MIB-lf or MIB-crlf
//   limits DIR NAME          the memory's limit for that document: its bytes
//                            read and decoded (unscrambled, then the code page)
//   load DIR NAME            Load of it through the menu, to the text shown
//   reload DIR NAME          the same Load over the same document already shown
//   save DIR NAME            Load, a character typed, then "&Enregistrer"; and
//                            in the same process, just before and just after
//                            it, the disk's limit: as many bytes written to a
//                            new file, synced and renamed over a file of that
//                            size, as the save does (reported as "write", the
//                            mean of the two)
//   pieces DIR NAME          Load, then the editor's text read a piece at a
//                            time, as a save reads it
//   setPlainText DIR NAME    its decoded text given to setPlainText, each line
//                            end as "\n"
// Every mode but prepare reports the seconds of its one operation, the longest
// time the event loop was not reached during it (a timer due every 5 ms
// measures the gaps), the process's resident memory before the operation, at
// its peak during it and after it, at rest. Before every timed write the
// machine's dirty pages are written out (sync), so that no run pays for the
// writes of the one before it.
namespace {

QString sec(const QDir& dir, const QString& name)
{
    return dir.filePath(name + QStringLiteral(".sec"));
}

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak resident memory again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak resident memory");
}

// The longest gap between two turns of the event loop while it runs.
class PauseMeter {
public:
    PauseMeter()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 stop()
    {
        turn();
        m_timer.stop();
        return m_longest;
    }

private:
    void turn()
    {
        m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed());
        m_sinceLast.start();
    }
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

struct Figures {
    double seconds = 0;
    double pauseMs = 0;
    qint64 beforeKiB = 0;
    qint64 peakKiB = 0;
    qint64 restKiB = 0;
};

void print(const QString& mode, const QString& name, const Figures& f)
{
    std::printf("{\"mode\":\"%s\",\"name\":\"%s\",\"seconds\":%.4f,\"pause_ms\":%.1f,"
                "\"before_kib\":%lld,\"peak_kib\":%lld,\"rest_kib\":%lld}\n",
                qPrintable(mode), qPrintable(name), f.seconds, f.pauseMs,
                static_cast<long long>(f.beforeKiB), static_cast<long long>(f.peakKiB),
                static_cast<long long>(f.restKiB));
}

// Times `work` with the event loop watched and the memory read around it.
template <typename Work> Figures measure(Work work)
{
    Figures f;
    BenchWindow::settle();
    f.beforeKiB = statusKiB("VmRSS:");
    resetPeak();
    PauseMeter pauses;
    pauses.start();
    QElapsedTimer timer;
    timer.start();
    work();
    BenchWindow::settle();
    f.seconds = timer.nsecsElapsed() / 1e9;
    f.pauseMs = pauses.stop() / 1e6;
    f.peakKiB = statusKiB("VmHWM:");
    f.restKiB = statusKiB("VmRSS:");
    return f;
}

int prepare(const QDir& dir, qsizetype mib, const QString& ending)
{
    const QByteArray lineEnd = ending == QStringLiteral("lf") ? "\n" : "\r\n";
    // The file, with the line end stored after the text, is MIB MiB at most:
    // 1024 makes a document of the largest size a Load takes.
    QByteArray text = linesOf80(mib * (qsizetype(1) << 20), lineEnd);
    text.truncate(std::min<qsizetype>(text.size(), mib * (qsizetype(1) << 20) - 2));
    return DocumentFiles::writeSecuredDocument(sec(dir, QString::number(mib) + u'-' + ending),
                                               std::move(text))
                   .ok
               ? 0
               : 1;
}

bool writeSynced(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    const int fd = ::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done,
                    static_cast<size_t>(std::min<qint64>(bytes.size() - done, 4 << 20)));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    const bool ok = ::fsync(fd) == 0 && ::close(fd) == 0 &&
                    ::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(path).constData()) == 0;
    const int folder = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0)
        ::close(folder);
    return ok && synced;
}

int limits(const QDir& dir, const QString& name)
{
    const QString path = sec(dir, name);
    QString text;
    const Figures read = measure([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        QByteArray bytes = Module1::CryptText(file.readAll());
        bytes.chop(2);
        text = DocumentCodePage::toEditorText(bytes);
    });
    print(QStringLiteral("read"), name, read);
    return 0;
}

// The document's bytes written, synced and renamed over a file of their size.
// A disk's sync time swings from one second to the next, so the save is timed
// between two of these.
class WriteLimit {
public:
    WriteLimit(const QDir& dir, const QString& name)
        : m_target(dir.filePath(name + QStringLiteral(".written")))
    {
        QFile file(sec(dir, name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        m_bytes = file.readAll();
        if (!writeSynced(m_target, m_bytes))
            qFatal("cannot write %s", qPrintable(m_target));
    }
    ~WriteLimit() { QFile::remove(m_target); }

    double seconds()
    {
        ::sync();
        return measure([&] {
                   if (!writeSynced(m_target, m_bytes))
                       qFatal("cannot write %s", qPrintable(m_target));
               })
            .seconds;
    }

private:
    const QString m_target;
    QByteArray m_bytes;
};

} // namespace

int main(int argc, char** argv)
{
    const HeadlessProgram program;
    if (!program.ready())
        return 1;
    QApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    const QDir dir(args.value(2));
    if (mode == QStringLiteral("prepare") && args.size() == 5)
        return prepare(dir, args.at(3).toLongLong(), args.at(4));
    if (args.size() != 4) {
        std::fputs(
            "usage: clorvane_bench_large prepare DIR MIB lf|crlf\n"
            "       clorvane_bench_large limits|load|reload|save|pieces|setPlainText DIR NAME\n",
            stderr);
        return 2;
    }
    const QString name = args.at(3);
    if (mode == QStringLiteral("limits"))
        return limits(dir, name);

    const QString path = sec(dir, name);
    Clorvane window(dir.filePath(QStringLiteral("store.ini")));
    BenchWindow::show(window);
    QPlainTextEdit* editor = BenchWindow::editor(window);
    Figures figures;
    if (mode == QStringLiteral("load")) {
        figures = measure([&] { BenchWindow::loadThroughMenu(window, path); });
    } else if (mode == QStringLiteral("reload")) {
        BenchWindow::loadThroughMenu(window, path);
        figures = measure([&] { BenchWindow::loadThroughMenu(window, path); });
    } else if (mode == QStringLiteral("save")) {
        BenchWindow::loadThroughMenu(window, path);
        QTextCursor cursor(editor->document());
        cursor.insertText(QStringLiteral("x"));
        WriteLimit limit(dir, name);
        Figures write;
        write.seconds = limit.seconds() / 2;
        ::sync();
        figures = measure([&] { BenchWindow::entry(window, "mnuenr")->trigger(); });
        write.seconds += limit.seconds() / 2;
        print(QStringLiteral("write"), name, write);
    } else if (mode == QStringLiteral("pieces")) {
        BenchWindow::loadThroughMenu(window, path);
        qint64 characters = 0;
        figures = measure([&] {
            window.editorTextPieces([&](QStringView piece) {
                characters += piece.size();
                return true;
            });
        });
        if (characters < editor->document()->characterCount() / 2)
            qFatal("the pieces held %lld characters", static_cast<long long>(characters));
    } else if (mode == QStringLiteral("setPlainText")) {
        ReadResult read = DocumentFiles::readSecuredDocument(path);
        // Each line end as the one "\n" setPlainText takes for a paragraph break.
        QString text = DocumentCodePage::decode(read.bytes);
        read.bytes = QByteArray();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        figures = measure([&] {
            editor->setPlainText(text);
            text = QString();
        });
    } else {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    if (editor->document()->characterCount() < 2)
        qFatal("%s left the editor empty", qPrintable(mode));
    print(mode, name, figures);
    return 0;
}
