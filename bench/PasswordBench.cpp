// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchConfig.h"
#include "PasswordStore.h"
#include "RegularFile.h"
#include "SettingsFile.h"

#include <array>
#include <benchmark/benchmark.h>
#include <QStringList>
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
    // What makes a guess costly is the work the verifier asks, which the row
    // names: "m=65536,t=2,p=1" for 64 MiB and two passes.
    const QStringList fields = verifier.split(QLatin1Char('$'));
    state.SetLabel(fields.size() > 3 ? fields.at(3).toStdString() : std::string("?"));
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

// The costliest store to read or write: as large as a store may be, with as
// many lines as it may have, each one an entry of the store's own section
// whose key must be unescaped to be compared.
QString largestStore(const QTemporaryDir& dir)
{
    const qsizetype lines = BenchConfig::size(SettingsFile::MaxLines, 10000);
    const qsizetype bytes = BenchConfig::size(SettingsFile::MaxFileSize, 640 * 1024);
    QByteArray text("[Clorvane]\n");
    text.reserve(bytes);
    const qsizetype lineBytes = (bytes - text.size()) / (lines - 1);
    for (qsizetype n = 0; n < lines - 1; ++n) {
        QByteArray line = "%252Fd%252F" + QByteArray::number(n) + '=';
        line += QByteArray(lineBytes - 1 - line.size(), 'v') + '\n';
        text += line;
    }
    const QString path = dir.filePath(QStringLiteral("store.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// The bytes of that store read whole, which every read of it does first.
void ReadBytesOfTheLargestStore(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = largestStore(dir);
    for (auto _ : state) {
        if (!RegularFile::readWhole(path, SettingsFile::MaxFileSize).ok)
            state.SkipWithError("the store was not read");
    }
}

void ReadTheLargestStore(benchmark::State& state)
{
    QTemporaryDir dir;
    PasswordStore store(largestStore(dir));
    for (auto _ : state) {
        if (!store.read(QStringLiteral("/absent.sec")).ok)
            state.SkipWithError("the store was not read");
    }
}

// A write that adds no line: the same entry, recorded again with no password.
void WriteTheLargestStore(benchmark::State& state)
{
    QTemporaryDir dir;
    PasswordStore store(largestStore(dir));
    for (auto _ : state) {
        if (!store.write(QStringLiteral("/d/0"), QString()).ok)
            state.SkipWithError("the store was not written");
    }
}

} // namespace

BENCHMARK(ReadBytesOfTheLargestStore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTheLargestStore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteTheLargestStore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HashAndRecord)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Verify)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyAtTheBound)
    ->Arg(PasswordStore::MaxCheckMemoryKiB)
    ->Arg(PasswordStore::MaxCheckWorkKiB / 2)
    ->Arg(PasswordStore::MaxCheckWorkKiB / 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
