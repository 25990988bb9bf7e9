#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each one for FUZZ_SECONDS (60 unless
# set) on a copy of its seed corpus, all targets at once. Fails when any target
# crashes, hangs or finds an input that breaks the property it checks; the
# inputs it found are kept under build-fuzz/fuzz-findings/.
#
# Beside them the editor's model test (EditorModelTest, built in build-test)
# types random key sequences into the real window for FUZZ_EDITOR_SECONDS
# (FUZZ_SECONDS unless set; 0 leaves it out) and prints the shortest failing
# sequence with its seed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}
editor_seconds=${FUZZ_EDITOR_SECONDS:-$seconds}
source "$root/scripts/jobs.sh"
source "$root/scripts/private_home.sh"
targets=(fuzz_secured_document fuzz_code_page fuzz_store_key fuzz_store_value)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCLORVANE_FUZZ=ON \
  -DCLORVANE_SANITIZE=ON -DCLORVANE_WERROR=ON -DCLORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
if ((editor_seconds > 0)); then
  cmake -S "$root" -B "$root/build-test" -G Ninja -DCLORVANE_WERROR=ON >/dev/null
  cmake --build "$root/build-test" -j "$jobs" --target ui_tests
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$work/$target/tmp"
  cp "$root/tests/fuzz/corpus/$target/"* "$work/$target/corpus/"
  # A private TMPDIR and home keep the files a target writes out of the
  # shared /tmp and the user's home.
  (
    private_home "$work/$target"
    TMPDIR="$work/$target/tmp" exec "$build/tests/fuzz/$target" \
      -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$target/" "$work/$target/corpus"
  ) >"$work/$target/log" 2>&1 &
  pids+=($!)
done

editor_pid=
if ((editor_seconds > 0)); then
  mkdir -p "$work/editor_model/tmp"
  (
    private_home "$work/editor_model"
    TMPDIR="$work/editor_model/tmp" QT_QPA_PLATFORM=offscreen \
      CLORVANE_EDITOR_MODEL_SECONDS="$editor_seconds" \
      exec "$root/build-test/tests/ui/ui_tests" --gtest_filter='EditorModelTest.*'
  ) >"$work/editor_model/log" 2>&1 &
  editor_pid=$!
fi

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target/log" | grep -o '[0-9]*$' || true)
    echo "$target: no finding in ${seconds} s (${runs:-?} inputs)"
  else
    failed+=("$target")
    findings="$build/fuzz-findings/$target"
    mkdir -p "$findings"
    cp "$work/$target/"{crash,leak,timeout,oom,slow-unit}-* "$findings/" 2>/dev/null || true
    cp "$work/$target/log" "$findings/log"
    echo "$target: FAILED (log and inputs in $findings)"
    tail -n 60 "$work/$target/log"
  fi
done

if [ -n "$editor_pid" ]; then
  if wait "$editor_pid"; then
    echo "editor_model: no finding in ${editor_seconds} s ($(grep -o '^[0-9]* sequences, [0-9]* keys' "$work/editor_model/log" || echo '?'))"
  else
    failed+=(editor_model)
    findings="$build/fuzz-findings/editor_model"
    mkdir -p "$findings"
    cp "$work/editor_model/log" "$findings/log"
    echo "editor_model: FAILED (log in $findings)"
    tail -n 40 "$work/editor_model/log"
  fi
fi

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets${editor_pid:+ and the editor model}, no finding"
