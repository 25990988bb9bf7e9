// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateHome.h"

#include <benchmark/benchmark.h>
#include <cstdio>

// The main of the benchmark programs that need no application object. Each
// runs in a home of its own, so nothing it does reaches the user's real one.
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
