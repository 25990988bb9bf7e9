// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Sizes of the benchmark inputs. BENCH_QUICK=1 shrinks every input so that a
// smoke run of all the programs takes seconds: the figures are then only a sign
// that the code still runs, not measurements.
namespace BenchConfig {

inline bool quick()
{
    return qEnvironmentVariableIntValue("BENCH_QUICK") == 1;
}

inline qsizetype size(qsizetype full, qsizetype small)
{
    return quick() ? small : full;
}

inline constexpr qsizetype MiB = qsizetype(1) << 20;

// The scrambler and the secured reads and writes.
inline qsizetype largeDocument()
{
    return size(256 * MiB, 4 * MiB);
}

// The code page and everything that goes through the editor.
inline qsizetype editorDocument()
{
    return size(50 * MiB, 1 * MiB);
}

} // namespace BenchConfig
