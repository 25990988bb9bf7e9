// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "BenchWindow.h"
#include "Clorvane.h"
#include "DocumentCodePage.h"
#include "PrivateHome.h"
#include "SampleDocument.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTemporaryDir>

// "&Enregistrer" from the real window beside what it cannot do without: taking
// the text out of the editor and writing as many bytes through QSaveFile.
namespace {

// Member order matters: dir is built first because the window's store path comes from it, and it
// is destroyed last, so the folder outlives the window that uses it.
struct SaveFixture {
    QTemporaryDir dir;
    Clorvane window{dir.filePath(QStringLiteral("store.ini"))};
    QByteArray document = sampleDocument(BenchConfig::editorDocument());

    SaveFixture()
    {
        BenchWindow::show(window);
        window.setEditorText(DocumentCodePage::toEditorText(document));
        window.setTitle(dir.filePath(QStringLiteral("saved.sec")));
        window.enableSave();
        BenchWindow::settle();
    }
};

// Made on first use and destroyed before the application object.
std::unique_ptr<SaveFixture> savedFixture;

// Both benchmarks call this before their timed loops, so building the window and loading the
// document is not part of the measured time.
SaveFixture& fixture()
{
    if (!savedFixture)
        savedFixture = std::make_unique<SaveFixture>();
    return *savedFixture;
}

void SaveFromWindow(benchmark::State& state)
{
    QAction* save = BenchWindow::entry(fixture().window, "mnuenr");
    for (auto _ : state)
        save->trigger();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            fixture().document.size());
}

void ToPlainTextAndQSaveFile(benchmark::State& state)
{
    QPlainTextEdit* editor = BenchWindow::editor(fixture().window);
    const QString path = fixture().dir.filePath(QStringLiteral("plain.txt"));
    // The added line end makes this two bytes longer than the sample document, and the byte count
    // below uses this longer size.
    const QByteArray bytes = fixture().document + QByteArrayLiteral("\r\n");
    for (auto _ : state) {
        const QString text = editor->toPlainText();
        // Keeps the compiler from dropping the conversion, whose result is otherwise unused.
        benchmark::DoNotOptimize(text.constData());
        // A new QSaveFile for each pass: it writes to a temporary file, and commit() puts that in
        // place of plain.txt.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(SaveFromWindow)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ToPlainTextAndQSaveFile)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const PrivateHome home;
    if (!home.ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(home.error()));
        return 1;
    }
    // Must be set before QApplication is constructed, which reads it; a platform chosen by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // QApplication has already taken its own options out of argv, so what remains after this call
    // is unknown to both.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // As a static, the fixture would otherwise live until after main returns, and its widgets must
    // not outlive the QApplication.
    savedFixture.reset();
    return 0;
}
