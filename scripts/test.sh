#!/usr/bin/env bash
# Sets up the machine if needed, then builds and runs every test headless:
# the suite with warnings as errors, a brief run of each benchmark so none can
# rot, the fuzzers for a bounded time, and the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build-test" -G Ninja -DCLORVANE_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"

if [ -f "$root/scripts/bench.sh" ]; then
  BENCH_QUICK=1 bash "$root/scripts/bench.sh"
fi
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash "$root/scripts/fuzz.sh"
bash "$root/scripts/sanitize.sh"
