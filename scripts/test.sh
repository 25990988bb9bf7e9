#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine if needed, then builds and runs every test headless:
# the setup script's own check, the suite with warnings as errors, a brief run
# of each benchmark so none can rot, the fuzzers for a bounded time, and the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup.sh"
bash "$root/scripts/check_setup.sh"
bash "$root/scripts/check_licence_lines.sh"
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build-test" -G Ninja -DCLORVANE_WERROR=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"

# A test's name carries its parameter as printed; a parameter without a
# printer shows as its raw bytes, which change from one build to the next.
if ctest --test-dir "$root/build-test" -N | grep -F 'byte object'; then
  echo "These test names are raw memory: give their parameter type a PrintTo." >&2
  exit 1
fi

# The suite and the benchmarks run with HOME on an empty folder, which must
# stay empty: every test and benchmark keeps to a home of its own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
in_empty_home=(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME
               HOME="$home")
"${in_empty_home[@]}" ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"
if [ -f "$root/scripts/bench.sh" ]; then
  BENCH_QUICK=1 "${in_empty_home[@]}" bash "$root/scripts/bench.sh"
fi
if [ -n "$(ls -A "$home")" ]; then
  echo "The tests or benchmarks wrote into HOME ($home):" >&2
  find "$home" -mindepth 1 >&2
  exit 1
fi

FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash "$root/scripts/fuzz.sh"
bash "$root/scripts/sanitize.sh"
