#!/usr/bin/env bash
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
  >/dev/null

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
          --benchmark_report_aggregates_only=true)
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

# Median real time in milliseconds of a Google Benchmark run (the only run in a quick run).
ms() {
  jq -r --arg name "$2" '[.benchmarks[]
      | select((.run_name // .name) | startswith($name + "/"))
      | select((.aggregate_name // "median") == "median")] | first | .real_time' "$work/$1.json"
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

# A time row shown as a speed: the size in MiB divided by the milliseconds.
speed_row() {
  local mib=$2 ours_ms=$3 limit_ms=$4
  awk -v what="$1" -v mib="$mib" -v o="$ours_ms" -v l="$limit_ms" -v against="$5" -v goal="$6" \
    'BEGIN {
      ratio = l / o
      printf "| %s | %.0f MiB/s | %.0f MiB/s | %s | %.2fx | at least %sx | %s |\n", what,
        mib * 1000 / o, mib * 1000 / l, against, ratio, goal, (ratio >= goal ? "yes" : "no")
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
row "\"&Enregistrer\" of a $editor text from the window" "$(ms save SaveFromWindow)" \
  "$(ms save ToPlainTextAndQSaveFile)" "\`toPlainText()\` + \`QSaveFile\` of as many bytes" ms time 1.3
speed_row "code page: decoding $editor (\`toEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core ToEditorText)" "$(ms core FromLatin1)" "\`QString::fromLatin1\`" 0.8
speed_row "code page: encoding $editor (\`fromEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core FromEditorText)" "$(ms core ToLatin1)" "\`QString::toLatin1\`" 0.8
for step in HashAndRecord Verify; do
  awk -v what="password store: $([ $step = Verify ] && echo verify || echo hash and record)" \
    -v t="$(ms password $step)" 'BEGIN {
      printf "| %s | %.1f ms | | | | 50 to 250 ms | %s |\n", what, t,
        (t >= 50 && t <= 250 ? "yes" : "no")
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
