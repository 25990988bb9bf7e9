// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordStore.h"

#include <array>
#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <sodium.h>
#include <string>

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

// Checking a verifier written with the costliest settings the store still
// checks: all its memory in one pass, or less memory over more passes.
void VerifyAtTheBound(benchmark::State& state)
{
    const quint64 memoryKiB = static_cast<quint64>(state.range(0));
    const quint64 passes = PasswordStore::MaxCheckWorkKiB / memoryKiB;
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const QByteArray password = Password.toUtf8();
    if (sodium_init() < 0 ||
        crypto_pwhash_str(out.data(), password.constData(),
                          static_cast<unsigned long long>(password.size()), passes,
                          static_cast<size_t>(memoryKiB) * 1024) != 0) {
        state.SkipWithError("no verifier could be made");
        return;
    }
    const QString verifier = QString::fromLatin1(out.data());
    if (PasswordStore::checkable(verifier) != PasswordStore::Checkable::Yes) {
        state.SkipWithError("the verifier is beyond the bound");
        return;
    }
    for (auto _ : state) {
        if (!PasswordStore::verify(Password, verifier))
            state.SkipWithError("the password did not verify");
    }
    state.SetLabel(std::to_string(memoryKiB / 1024) + " MiB, " + std::to_string(passes) +
                   " passes");
}

} // namespace

BENCHMARK(HashAndRecord)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Verify)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyAtTheBound)
    ->Arg(PasswordStore::MaxCheckMemoryKiB)
    ->Arg(PasswordStore::MaxCheckWorkKiB / 2)
    ->Arg(PasswordStore::MaxCheckWorkKiB / 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
