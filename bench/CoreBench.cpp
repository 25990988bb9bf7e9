// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "DocumentCodePage.h"
#include "DocumentFiles.h"
#include "Module1.h"
#include "SampleDocument.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <unistd.h>

// Each of our operations is registered beside the operation that bounds it, on
// the same input, so that the ratio of the two medians is what the table shows.
namespace {

const QTemporaryDir& workDir()
{
    static const QTemporaryDir dir;
    return dir;
}

QString workPath(const char* name)
{
    return workDir().filePath(QLatin1String(name));
}

const QByteArray& largeText()
{
    static const QByteArray text = sampleDocument(BenchConfig::largeDocument());
    return text;
}

const QByteArray& editorBytes()
{
    static const QByteArray bytes = sampleDocument(BenchConfig::editorDocument());
    return bytes;
}

const QString& editorText()
{
    static const QString text = DocumentCodePage::toEditorText(editorBytes());
    return text;
}

// Written once and read many times, so every read comes from the page cache.
const QString& securedFile()
{
    static const QString path = [] {
        const QString p = workPath("large.sec");
        if (!DocumentFiles::writeSecuredDocument(p, largeText()).ok)
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }();
    return path;
}

void setBytes(benchmark::State& state, qsizetype perIteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * perIteration);
}

void CryptText(benchmark::State& state)
{
    QByteArray data = largeText();
    data.detach();
    for (auto _ : state) {
        Module1::CryptText(data.data(), static_cast<std::size_t>(data.size()));
        benchmark::ClobberMemory();
    }
    setBytes(state, data.size());
}

void Memcpy(benchmark::State& state)
{
    const QByteArray& source = largeText();
    QByteArray target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.constData(), static_cast<std::size_t>(source.size()));
        benchmark::ClobberMemory();
    }
    setBytes(state, source.size());
}

void ReadSecured(benchmark::State& state)
{
    const QString& path = securedFile();
    for (auto _ : state) {
        ReadResult read = DocumentFiles::readSecuredDocument(path);
        if (!read.ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.bytes.data());
    }
    setBytes(state, largeText().size());
}

void QFileReadAll(benchmark::State& state)
{
    const QString& path = securedFile();
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("open failed");
        QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, largeText().size());
}

// Both writers are handed a buffer of their own, copied outside the timing,
// and let it go when they are done: writeSecuredDocument scrambles the buffer
// it is given and frees it, so the plain write frees its copy too. Before
// each write the machine's dirty pages are written out, so that no write
// pays for what an earlier one (or an earlier benchmark) left in the cache.
QByteArray freshCopy(benchmark::State& state, const QByteArray& bytes)
{
    state.PauseTiming();
    QByteArray copy(bytes.constData(), bytes.size());
    ::sync();
    state.ResumeTiming();
    return copy;
}

void WriteSecured(benchmark::State& state)
{
    const QString path = workPath("written.sec");
    const QByteArray& text = largeText();
    for (auto _ : state) {
        if (!DocumentFiles::writeSecuredDocument(path, freshCopy(state, text)).ok)
            state.SkipWithError("write failed");
    }
    setBytes(state, text.size());
}

void QSaveFileWrite(benchmark::State& state)
{
    const QString path = workPath("written.txt");
    const QByteArray plain = largeText() + QByteArrayLiteral("\r\n");
    for (auto _ : state) {
        QByteArray bytes = freshCopy(state, plain);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
        // The folder is synced too, as the secured write syncs it after its rename.
        const int folder = ::open(QFile::encodeName(workDir().path()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0)
            state.SkipWithError("folder sync failed");
        if (folder >= 0)
            ::close(folder);
    }
    setBytes(state, plain.size());
}

// The inputs are made before the timing starts: whichever of a pair runs first
// would otherwise pay for generating them in its first run.
void ToEditorText(benchmark::State& state)
{
    const QByteArray& bytes = editorBytes();
    for (auto _ : state) {
        QString text = DocumentCodePage::toEditorText(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state, bytes.size());
}

void FromLatin1(benchmark::State& state)
{
    const QByteArray& bytes = editorBytes();
    for (auto _ : state) {
        QString text = QString::fromLatin1(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state, bytes.size());
}

void FromEditorText(benchmark::State& state)
{
    const QString& editor = editorText();
    for (auto _ : state) {
        QByteArray bytes = DocumentCodePage::fromEditorText(editor);
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, editor.size());
}

void ToLatin1(benchmark::State& state)
{
    const QString& editor = editorText();
    for (auto _ : state) {
        QByteArray bytes = editor.toLatin1();
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, editor.size());
}

} // namespace

BENCHMARK(CryptText)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadSecured)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QFileReadAll)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSecured)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(QSaveFileWrite)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ToEditorText)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FromLatin1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FromEditorText)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ToLatin1)->UseRealTime()->Unit(benchmark::kMillisecond);
