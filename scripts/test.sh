#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine if needed, then builds and runs every test headless, in
# phases, each under a heading and timed: the house rules (licence lines,
# formatting), the build with warnings as errors, the suite, a brief run of
# each benchmark so none can rot, the fuzzers for a bounded time, and the whole
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer. Ends with
# the time of each phase, the tests that were skipped and why, and a last line
# that says whether everything passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"

results=$(mktemp -d)
# Every phase after the setup runs with HOME on this empty folder, which must
# stay empty: every test, benchmark and helper program keeps to a home of its
# own.
home=$(mktemp -d)
phase=
phase_start=$SECONDS
timings=()
timed=

# skipped FILE LABEL: the tests a CTest JUnit file reports as not run, each
# with the reason it printed (a "SKIP:" line, or the line after GoogleTest's
# "Skipped").
skipped() {
  local file=$1 label=$2 count i name output reason
  [ -s "$file" ] || return 0
  local pick='//testcase[@status="notrun" or @status="disabled"]'
  count=$(xmllint --xpath "count($pick)" "$file")
  for ((i = 1; i <= count; i++)); do
    name=$(xmllint --xpath "string(($pick)[$i]/@name)" "$file")
    output=$(xmllint --xpath "string(($pick)[$i]/system-out)" "$file")
    reason=$(sed -n 's/^SKIP: //p' <<<"$output" | head -1)
    [ -n "$reason" ] || reason=$(sed -n '/: Skipped$/{n;p;q}' <<<"$output")
    if [ -z "$reason" ]; then
      reason=$(xmllint --xpath "string(($pick)[$i]/@status)" "$file")
      [ "$reason" = disabled ] && reason="disabled in its source"
    fi
    echo "  [$label] $name: $reason"
  done
}

# A phase's time, and a check that it left the empty home as it was.
end_phase() {
  [ -n "$phase" ] || return 0
  timed=$phase
  timings+=("$(printf '  %-11s %4d s' "$phase" $((SECONDS - phase_start)))")
  if [ -n "$(ls -A "$home")" ]; then
    echo "The $phase phase wrote into HOME ($home):" >&2
    find "$home" -mindepth 1 >&2
    return 1
  fi
}

begin() {
  end_phase
  phase=$1
  phase_start=$SECONDS
  printf '\n=== %s ===\n' "$phase"
}

finish() {
  local status=$?
  trap - EXIT
  set +e
  if [ "$status" -eq 0 ]; then
    end_phase || status=1
  elif [ "$timed" != "$phase" ]; then
    timings+=("$(printf '  %-11s %4d s (stopped here)' "$phase" $((SECONDS - phase_start)))")
  fi
  printf '\n=== summary ===\n'
  printf '%s\n' "${timings[@]}"
  local skips
  if [ ! -s "$results/tests.xml" ]; then
    echo "Skipped: every test; the run stopped before the tests phase."
  else
    skips=$(skipped "$results/tests.xml" tests; skipped "$results/sanitizers.xml" sanitizers)
    if [ -n "$skips" ]; then
      echo "Skipped:"
      echo "$skips"
    else
      echo "Skipped: none"
    fi
    if [ ! -s "$results/sanitizers.xml" ]; then
      echo "Not run: the suite under the sanitizers; the run stopped before that phase."
    fi
  fi
  rm -rf "$home" "$results"
  if [ "$status" -eq 0 ]; then
    echo "test.sh: PASSED, every phase, in $SECONDS s"
  else
    echo "test.sh: FAILED in the $phase phase (status $status), after $SECONDS s"
  fi
  exit "$status"
}
trap finish EXIT

begin setup
bash "$root/scripts/setup.sh"
bash "$root/scripts/check_licence_lines.sh"
bash "$root/scripts/check_format.sh"
export QT_QPA_PLATFORM=offscreen
export HOME=$home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME

begin build
cmake -S "$root" -B "$root/build-test" -G Ninja -DCLORVANE_WERROR=ON -DCLORVANE_BUILD_TESTS=ON \
  -DCLORVANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$root/build-test" -j "$jobs"

begin tests
# A test's name carries its parameter as printed; a parameter without a
# printer shows as its raw bytes, which change from one build to the next.
if ctest --test-dir "$root/build-test" -N | grep -F 'byte object'; then
  echo "These test names are raw memory: give their parameter type a PrintTo." >&2
  exit 1
fi
ctest --test-dir "$root/build-test" --output-on-failure --no-tests=error -j "$jobs" \
  --output-junit "$results/tests.xml"

begin benchmarks
BENCH_QUICK=1 bash "$root/scripts/bench.sh"

begin fuzzing
FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash "$root/scripts/fuzz.sh"

begin sanitizers
bash "$root/scripts/sanitize.sh" --output-junit "$results/sanitizers.xml"
