#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks (Release) and prints one Markdown table: each of our
# figures beside the limit it is measured against in the same run, the ratio,
# the goal and whether it is met. Figures are medians over several runs, taken
# in random interleaved order so that a busy machine weighs on both sides.
#
#   BENCH_QUICK=1     tiny inputs, one short run of each benchmark: only shows
#                     that every benchmark still builds and runs (CI)
#   BENCH_BUILD_DIR   build directory (default build-bench)
#   CLORVANE_JOBS     parallel build jobs (see jobs.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
source "$root/scripts/jobs.sh"
quick=${BENCH_QUICK:-0}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLORVANE_BUILD_BENCHMARKS=ON \
  >/dev/null
cmake --build "$build" -j "$jobs" --target clorvane clorvane_bench_core \
  clorvane_bench_password clorvane_bench_save clorvane_bench_load_peak clorvane_bench_startup \
  clorvane_bench_long_line >/dev/null

bin=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$quick" = 1 ]; then
  export BENCH_QUICK=1
  gbench=(--benchmark_min_time=0.01 --benchmark_repetitions=1)
  load_runs=1
  large="4 MiB" editor="1 MiB"
else
  gbench=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
          --benchmark_display_aggregates_only=true)
  load_runs=5
  large="256 MiB" editor="50 MiB"
fi

for program in core password save startup; do
  "$bin/clorvane_bench_$program" "${gbench[@]}" --benchmark_out="$work/$program.json" \
    --benchmark_out_format=json >/dev/null 2>"$work/$program.err" || {
    cat "$work/$program.err" >&2
    exit 1
  }
done

# Load runs in a fresh process each time, so that each one's peak memory is its own.
"$bin/clorvane_bench_load_peak" prepare "$work" 2>/dev/null
for _ in $(seq "$load_runs"); do
  for mode in load setPlainText; do
    "$bin/clorvane_bench_load_peak" "$mode" "$work" 2>/dev/null >>"$work/load.jsonl"
  done
done

# A 10 MiB document of one line against the same characters in lines of 80,
# interleaved, each run in a fresh process.
"$bin/clorvane_bench_long_line" prepare "$work" 2>/dev/null
for _ in $(seq "$load_runs"); do
  for name in oneline lines; do
    "$bin/clorvane_bench_long_line" load "$work" "$name" 2>/dev/null >>"$work/long.jsonl"
  done
done

# Median real time in milliseconds of a Google Benchmark run (the only run in a quick run).
ms() {
  jq -r --arg name "$2" '[.benchmarks[] | select((.run_name // .name) | startswith($name + "/"))]
      | ([.[] | select(.aggregate_name == "median")] + [.[] | select(.run_type == "iteration")])
      | first | .real_time' "$work/$1.json"
}

# The lowest and highest of the ratios LIMIT / OURS of the runs of the same number, for
# a row near its line.
spread() {
  jq -r --arg ours "$2" --arg limit "$3" '
      def times($name): [.benchmarks[] | select(.run_type == "iteration")
        | select((.run_name // .name) | startswith($name + "/"))]
        | sort_by(.repetition_index) | map(.real_time);
      [times($limit), times($ours)] | transpose | map(.[0] / .[1])
      | "\(min * 100 | round / 100) to \(max * 100 | round / 100)"' "$work/$1.json"
}

# Median of one field over the runs of one document.
long_median() {
  jq -s -r --arg name "$1" --arg field "$2" '[.[] | select(.name == $name) | .[$field]] | sort
      | .[(length - 1) / 2 | floor]' "$work/long.jsonl"
}

# Median of one field over the Load runs of one mode.
load_median() {
  jq -s -r --arg mode "$1" --arg field "$2" '[.[] | select(.mode == $mode) | .[$field]] | sort
      | .[(length - 1) / 2 | floor]' "$work/load.jsonl"
}

echo "| what | ours | limit | measured against | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"

# row WHAT OURS LIMIT AGAINST UNIT KIND GOAL
#   KIND time: ratio = ours / limit, met when <= GOAL
#   KIND speed: OURS and LIMIT are times of the same work, shown as speeds;
#               ratio = limit / ours, met when >= GOAL
row() {
  awk -v what="$1" -v ours="$2" -v limit="$3" -v against="$4" -v unit="$5" -v kind="$6" \
    -v goal="$7" 'BEGIN {
      if (kind == "speed") {
        ratio = limit / ours
        printf "| %s | %.0f %s | %.0f %s | %s | %.2fx | at least %sx | %s |\n", what,
          ours, unit, limit, unit, against, ratio, goal, (ratio >= goal ? "yes" : "no")
      } else {
        ratio = ours / limit
        printf "| %s | %.1f %s | %.1f %s | %s | %.2fx | at most %sx | %s |\n", what,
          ours, unit, limit, unit, against, ratio, goal, (ratio <= goal ? "yes" : "no")
      }
    }'
}

# A time row shown as a speed: the size in MiB divided by the milliseconds. An optional
# seventh argument is the spread of the ratio over the runs, shown beside it.
speed_row() {
  local mib=$2 ours_ms=$3 limit_ms=$4
  awk -v what="$1" -v mib="$mib" -v o="$ours_ms" -v l="$limit_ms" -v against="$5" -v goal="$6" \
    -v spread="${7:-}" 'BEGIN {
      ratio = l / o
      printf "| %s | %.0f MiB/s | %.0f MiB/s | %s | %.2fx%s | at least %sx | %s |\n", what,
        mib * 1000 / o, mib * 1000 / l, against, ratio, (spread == "" ? "" : " (runs: " spread ")"),
        goal, (ratio >= goal ? "yes" : "no")
    }'
}

large_mib=${large% MiB}
editor_mib=${editor% MiB}
speed_row "\`CryptText\`, $large in place" "$large_mib" "$(ms core CryptText)" "$(ms core Memcpy)" \
  "\`memcpy\`" 0.9
row "reading a secured document of $large (page cache), unscrambled, line end dropped" \
  "$(ms core ReadSecured)" "$(ms core QFileReadAll)" "\`QFile::readAll\`" ms time 1.15
row "writing a secured document of $large" "$(ms core WriteSecured)" "$(ms core QSaveFileWrite)" \
  "the same bytes unscrambled through \`QSaveFile\`" ms time 1.15
row "Load of a $editor \".sec\" into the window, to the text shown" \
  "$(awk -v s="$(load_median load seconds)" 'BEGIN { print s * 1000 }')" \
  "$(awk -v s="$(load_median setPlainText seconds)" 'BEGIN { print s * 1000 }')" \
  "\`setPlainText\` of the same text in the same window" ms time 1.15
row "peak memory of that Load" \
  "$(awk -v k="$(load_median load peak_kib)" 'BEGIN { print k / 1024 }')" \
  "$(awk -v k="$(load_median setPlainText peak_kib)" 'BEGIN { print k / 1024 }')" \
  "peak memory of that \`setPlainText\`" MiB time 1.1
long_ms() { awk -v s="$(long_median "$1" "$2")" 'BEGIN { print s * 1000 }'; }
row "Load of a $([ "$quick" = 1 ] && echo 256 KiB || echo 10 MiB) \".sec\" of one line, to the text shown" \
  "$(long_ms oneline seconds)" "$(long_ms lines seconds)" \
  "the same characters in lines of 80" ms time 3
# The ratio of each run's pair (one line, then lines of 80, run one after the other).
long_ratios() {
  jq -s -r '([.[] | select(.name == "oneline") | .seconds]) as $one
      | ([.[] | select(.name == "lines") | .seconds]) as $lines
      | [range(0; $one | length) | $one[.] / $lines[.]] | sort
      | "\(first) \(last) \(length)"' "$work/long.jsonl"
}
read -r ratio_lo ratio_hi ratio_runs <<<"$(long_ratios)"
awk -v lo="$ratio_lo" -v hi="$ratio_hi" -v runs="$ratio_runs" 'BEGIN {
    printf "| that ratio in each of the %d runs, lowest to highest | | | | %.2fx to %.2fx | at most 3x | %s |\n",
      runs, lo, hi, (hi <= 3 ? "yes" : "no")
  }'
awk -v t="$(long_ms oneline scroll_seconds)" 'BEGIN {
    printf "| scrolling that one-line document: to its end and back, 20 pages, 20 steps | %.0f ms | | | | at most 3000 ms | %s |\n",
      t, (t <= 3000 ? "yes" : "no")
  }'
row "\"&Enregistrer\" of a $editor text from the window" "$(ms save SaveFromWindow)" \
  "$(ms save ToPlainTextAndQSaveFile)" "\`toPlainText()\` + \`QSaveFile\` of as many bytes" ms time 1.3
speed_row "code page: decoding $editor (\`toEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core ToEditorText)" "$(ms core FromLatin1)" "\`QString::fromLatin1\`" 0.9 \
  "$(spread core ToEditorText FromLatin1)"
speed_row "code page: encoding $editor (\`fromEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core FromEditorText)" "$(ms core ToLatin1)" "\`QString::toLatin1\`" 0.9 \
  "$(spread core FromEditorText ToLatin1)"
for step in HashAndRecord Verify; do
  awk -v what="password store: $([ $step = Verify ] && echo verify || echo hash and record)" \
    -v t="$(ms password $step)" 'BEGIN {
      printf "| %s | %.1f ms | | | | 50 to 250 ms | %s |\n", what, t,
        (t >= 50 && t <= 250 ? "yes" : "no")
    }'
done
# The costliest store there may be, read and written, beside reading its bytes.
for step in Read Write; do
  awk -v what="password store: $(echo $step | tr RW rw) of the largest store ($([ "$quick" = 1 ] && echo "640 KiB, 10,000" || echo "16 MiB, 250,000") lines)" \
    -v t="$(ms password ${step}TheLargestStore)" -v b="$(ms password ReadBytesOfTheLargestStore)" 'BEGIN {
      printf "| %s | %.0f ms | %.0f ms | its bytes read whole | %.1fx | under 1000 ms | %s |\n",
        what, t, b, t / b, (t < 1000 ? "yes" : "no")
    }'
done
# The costliest verifier the store still checks, at each corner of the bound:
# the slowest corner's median, with the standard deviation of its runs.
jq -r '[.benchmarks[] | select((.run_name // .name) | startswith("VerifyAtTheBound/"))] as $all
    | [$all[] | select((.aggregate_name // "median") == "median")] | max_by(.real_time) as $slow
    | ([$all[] | select(.run_name == $slow.run_name and .aggregate_name == "stddev")]
       | first | .real_time // 0) as $sd
    | "\($slow.real_time) \($sd) \($slow.label // "")"' "$work/password.json" |
  while read -r t sd label; do
    awk -v t="$t" -v sd="$sd" -v label="$label" 'BEGIN {
      printf "| password store: verify at the cost bound, slowest corner (%s) | %.1f ms (sd %.1f ms) | | | | under 1000 ms | %s |\n",
        label, t, sd, (t < 1000 ? "yes" : "no")
    }'
  done
row "start to first paint of the main window" "$(ms startup MainWindowStartup)" \
  "$(ms startup MinimalWindowStartup)" "an empty Qt window started the same way" ms time 1.3
row "start to first paint of the main window" "$(ms startup MainWindowStartup)" \
  "$(ms startup MinimalTextWindowStartup)" "a Qt window showing one line of text" ms time 1.3

if [ "$quick" = 1 ]; then
  echo
  echo "(BENCH_QUICK=1: tiny inputs and single runs; these figures are not measurements.)"
fi
