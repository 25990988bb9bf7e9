#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan and runs every test there, headless. LeakSanitizer stays on:
# the suite runs clean with it, Qt included.
# Usage: sanitize.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
source "$root/scripts/jobs.sh"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

cmake -S "$root" -B "$build" -G Ninja -DCLORVANE_SANITIZE=ON -DCLORVANE_WERROR=ON \
  -DCLORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
# A test that waits for a dialog nobody answers fails after five minutes
# instead of holding the run up to CTest's default 25. Further arguments go to
# ctest.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "$@"
