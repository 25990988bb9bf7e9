#include "PasswordStore.h"
#include "PrivateHome.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QTemporaryDir>

// Recording a password (its verifier is hashed, then the store is written) and
// checking a typed one. Both must stay slow enough to make guessing costly and
// quick enough that a prompt does not seem to hang.
namespace {

const QString Password = QStringLiteral("mot de passe \u00e9t\u00e9 2026");

void HashAndRecord(benchmark::State& state)
{
    QTemporaryDir dir;
    PasswordStore store(dir.filePath(QStringLiteral("store.ini")));
    const QString document = dir.filePath(QStringLiteral("document.sec"));
    for (auto _ : state) {
        if (!store.write(document, Password).ok)
            state.SkipWithError("the store was not written");
    }
}

void Verify(benchmark::State& state)
{
    QTemporaryDir dir;
    PasswordStore store(dir.filePath(QStringLiteral("store.ini")));
    const QString document = dir.filePath(QStringLiteral("document.sec"));
    store.write(document, Password);
    const QString verifier = store.read(document).verifier;
    for (auto _ : state) {
        if (!PasswordStore::verify(Password, verifier))
            state.SkipWithError("the password did not verify");
    }
}

} // namespace

BENCHMARK(HashAndRecord)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Verify)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const PrivateHome home;
    if (!home.ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(home.error()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
