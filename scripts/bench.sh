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

# What the run is doing, on stderr: the table alone goes to stdout.
note() { echo "bench: $*" >&2; }

note "building the benchmarks (Release) in ${build#"$root"/}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLORVANE_BUILD_BENCHMARKS=ON \
  >/dev/null
cmake --build "$build" -j "$jobs" --target clorvane clorvane_bench_core \
  clorvane_bench_password clorvane_bench_save clorvane_bench_load_peak clorvane_bench_startup \
  clorvane_bench_long_line clorvane_bench_large >/dev/null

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
  note "$program ($(case $program in core) echo "scrambler, read, write, code page" ;;
    password) echo "password store" ;; save) echo "Enregistrer from the window" ;;
    startup) echo "start to first paint" ;; esac))"
  "$bin/clorvane_bench_$program" "${gbench[@]}" --benchmark_out="$work/$program.json" \
    --benchmark_out_format=json >/dev/null 2>"$work/$program.err" || {
    cat "$work/$program.err" >&2
    exit 1
  }
done

# Load runs in a fresh process each time, so that each one's peak memory is its own.
note "Load of a $editor text, each run in a fresh process ($load_runs for each side)"
"$bin/clorvane_bench_load_peak" prepare "$work" 2>/dev/null
for _ in $(seq "$load_runs"); do
  for mode in load setPlainText; do
    "$bin/clorvane_bench_load_peak" "$mode" "$work" 2>/dev/null >>"$work/load.jsonl"
  done
done

# Large documents of lines of 80 through the real window, each run in a fresh
# process, beside the limits of the memory and the disk: the bytes read and
# decoded, in the same round; the same bytes written, synced and renamed, in
# the save's own process just before and after it (a disk's sync time swings
# from one second to the next).
if [ "$quick" = 1 ]; then
  big_mib=4 line_mib=1 large_runs=1
else
  big_mib=256 line_mib=50 large_runs=5
fi
for ending in lf crlf; do "$bin/clorvane_bench_large" prepare "$work" "$line_mib" "$ending" 2>/dev/null; done
"$bin/clorvane_bench_large" prepare "$work" "$big_mib" lf 2>/dev/null
for _ in $(seq "$large_runs"); do
  for name in "$line_mib-lf" "$line_mib-crlf" "$big_mib-lf"; do
    modes="limits load save setPlainText"
    [ "$name" = "$big_mib-lf" ] && modes="limits load save"
    for mode in $modes; do
      "$bin/clorvane_bench_large" "$mode" "$work" "$name" 2>/dev/null >>"$work/large.jsonl"
    done
  done
done

# Documents of one line against the same characters in lines of 80, interleaved,
# each run in a fresh process: letters (no break opportunity anywhere) at three
# sizes, every other kind of character at the largest, and the letters again on
# X11 (Xvfb) when xvfb-run is there.
"$bin/clorvane_bench_long_line" prepare "$work" 2>/dev/null
if [ "$quick" = 1 ]; then
  big=256K mid=25K small=2K kind_runs=1
else
  big=10M mid=1M small=102K kind_runs=3
fi
kinds="digits repeated spaces tabs cp1252 base64 mix"
long_runs() { # PLATFORM RUNS TIMES NAME...: each run the median of TIMES Loads in one process
  local platform=$1 runs=$2 times=$3
  shift 3
  local launch=()
  [ "$platform" = x11 ] && launch=(env QT_QPA_PLATFORM=xcb xvfb-run -a)
  for _ in $(seq "$runs"); do
    for name in "$@"; do
      for shape in one lines; do
        "${launch[@]}" "$bin/clorvane_bench_long_line" load "$work" "$name-$shape" "$times" 2>/dev/null |
          jq -c --arg p "$platform" '. + {platform: $p}' >>"$work/long.jsonl"
      done
    done
  done
}
note "documents of one line against lines of 80: letters at three sizes, then $(wc -w <<<"$kinds") other kinds"
long_runs offscreen "$load_runs" 1 "letters-$big"
long_runs offscreen "$load_runs" 9 "letters-$mid" "letters-$small"
for kind in $kinds; do long_runs offscreen "$kind_runs" 1 "$kind-$big"; done
x11=0
if [ "$quick" != 1 ] && command -v xvfb-run >/dev/null; then
  x11=1
  note "the one-line document of letters on X11 (Xvfb)"
  long_runs x11 "$load_runs" 1 "letters-$big"
fi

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

# Median of one field over the runs of one document on one platform.
long_median() { # NAME FIELD [PLATFORM]
  jq -s -r --arg name "$1" --arg field "$2" --arg p "${3:-offscreen}" '[.[]
      | select(.name == $name and .platform == $p) | .[$field]] | sort
      | .[(length - 1) / 2 | floor]' "$work/long.jsonl"
}

# Median of one field over the Load runs of one mode.
load_median() {
  jq -s -r --arg mode "$1" --arg field "$2" '[.[] | select(.mode == $mode) | .[$field]] | sort
      | .[(length - 1) / 2 | floor]' "$work/load.jsonl"
}

# The runs of one mode of a large document, in the order they ran.
large_runs_of() { # MODE NAME FIELD
  jq -s -c --arg m "$1" --arg n "$2" --arg f "$3" '[.[] | select(.mode == $m and .name == $n) | .[$f]]' \
    "$work/large.jsonl"
}
# A large-document row: the median of OURS and LIMIT (arrays of the runs, paired
# by run), their ratio, its lowest and highest over the runs, met when the
# highest is within GOAL; a GOAL of null shows the ratio beside its limit alone.
large_ratio_row() { # WHAT OURS LIMIT AGAINST GOAL SCALE UNIT
  jq -n -r --arg what "$1" --argjson o "$2" --argjson l "$3" --arg against "$4" \
    --argjson goal "$5" --argjson scale "$6" --arg unit "$7" '
      def median: sort | .[(length - 1) / 2 | floor];
      def r2: . * 100 | round / 100;
      [range(0; $o | length) | $o[.] / $l[.]] as $r
      | "| \($what) | \($o | median * $scale | r2) \($unit) | \($l | median * $scale | r2) \($unit) | \($against) | \(($o | median) / ($l | median) | r2)x (runs: \($r | min | r2) to \($r | max | r2)) | \(if $goal == null then "" else "at most \($goal)x" end) | \(if $goal == null then "" elif ($r | max) <= $goal then "yes" else "no" end) |"'
}
# A large-document row of an amount against a bound: the median, the highest run.
large_bound_row() { # WHAT VALUES AGAINST BOUND UNIT
  jq -n -r --arg what "$1" --argjson v "$2" --arg against "$3" --argjson bound "$4" --arg unit "$5" '
      def r1: . * 10 | round / 10;
      "| \($what) | \($v | sort | .[(length - 1) / 2 | floor] | r1) \($unit) (highest \($v | max | r1), lowest \($v | min | r1)) | \($bound) \($unit) | \($against) | | at most \($bound) \($unit) | \(if ($v | max) <= $bound then "yes" else "no" end) |"'
}
# Peak during a run above the memory at rest after it (Load: the document as
# built; Save: the document before and after), in MiB.
over_rest() { # MODE NAME
  jq -s -c --arg m "$1" --arg n "$2" '[.[] | select(.mode == $m and .name == $n)
      | ((.peak_kib - ([.rest_kib, .before_kib] | max)) / 1024)]' "$work/large.jsonl"
}

note "done; the table follows"
if [ "$quick" = 1 ]; then
  echo "(BENCH_QUICK=1: tiny inputs and single runs, to show that every benchmark builds and"
  echo "runs. These figures are not measurements, and no goal is judged on them.)"
  echo
fi

# A quick run judges no goal: its column says so instead of yes or no.
judged() {
  if [ "$quick" = 1 ]; then
    sed -E 's/\| (yes|no) \|$/| (quick run) |/'
  else
    cat
  fi
}

{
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
long_ms() { awk -v s="$(long_median "$1" "$2" "${3:-}")" 'BEGIN { print s * 1000 }'; }
# The lowest and highest of the ratios one line / lines of 80 of each run's pair.
long_ratios() { # NAME [PLATFORM]
  jq -s -r --arg name "$1" --arg p "${2:-offscreen}" '
      [.[] | select(.platform == $p)] as $runs
      | ([$runs[] | select(.name == $name + "-one") | .seconds]) as $one
      | ([$runs[] | select(.name == $name + "-lines") | .seconds]) as $lines
      | [range(0; $one | length) | $one[.] / $lines[.]] | sort
      | "\(first * 100 | round / 100) to \(last * 100 | round / 100)"' "$work/long.jsonl"
}
size_label() { case $1 in 10M) echo 10 MiB ;; 1M) echo 1 MiB ;; 102K) echo 100 KiB ;; *) echo "$1" ;; esac; }
long_row() { # WHAT NAME [PLATFORM]
  local ratios
  ratios=$(long_ratios "$2" "${3:-}")
  awk -v what="$1" -v o="$(long_ms "$2-one" seconds "${3:-}")" \
    -v l="$(long_ms "$2-lines" seconds "${3:-}")" -v runs="$ratios" 'BEGIN {
      split(runs, r, " to ")
      ratio = o / l
      printf "| %s | %.1f ms | %.1f ms | the same characters in lines of 80 | %.2fx (runs: %s) | at most 3x | %s |\n",
        what, o, l, ratio, runs, (ratio <= 3 && r[2] <= 3 ? "yes" : "no")
    }'
}
for size in "$big" "$mid" "$small"; do
  long_row "Load of a $(size_label "$size") \".sec\" of one line of letters (no break opportunity), to the text shown" "letters-$size"
done
# Linear growth: from the middle size to the largest, the one-line document's time
# grows by no more than that of the same characters in lines of 80.
awk -v ob="$(long_ms "letters-$big-one" seconds)" -v om="$(long_ms "letters-$mid-one" seconds)" \
  -v lb="$(long_ms "letters-$big-lines" seconds)" -v lm="$(long_ms "letters-$mid-lines" seconds)" \
  -v from="$(size_label "$mid")" -v to="$(size_label "$big")" 'BEGIN {
    ratio = (ob / om) / (lb / lm)
    printf "| growth of that Load from %s to %s (one line: %.1f to %.1f ms) | %.2fx | %.2fx | the growth in lines of 80 (%.1f to %.1f ms) | %.2fx | at most 1.5x | %s |\n",
      from, to, om, ob, ob / om, lb / lm, lm, lb, ratio, (ratio <= 1.5 ? "yes" : "no")
  }'
kind_label() {
  case $1 in
    repeated) echo "one letter repeated" ;; cp1252) echo "code-page letters and signs (é, €, ’, «)" ;;
    base64) echo "the base64 alphabet" ;; mix) echo "all of these mixed, with punctuation" ;;
    *) echo "$1" ;;
  esac
}
for kind in $kinds; do
  long_row "Load of a $(size_label "$big") \".sec\" of one line of $(kind_label "$kind"), to the text shown" "$kind-$big"
done
if [ "$x11" = 1 ]; then
  long_row "Load of a $(size_label "$big") \".sec\" of one line of letters, on X11 (Xvfb), to the text shown" "letters-$big" x11
fi
awk -v t="$(long_ms "letters-$big-one" scroll_seconds)" 'BEGIN {
    printf "| scrolling the one-line document of letters: to its end and back, 20 pages, 20 steps | %.0f ms | | | | at most 3000 ms | %s |\n",
      t, (t <= 3000 ? "yes" : "no")
  }'
for key in typed backspace enter undo cut; do
  case $key in
    typed) what="a character typed" ;; backspace) what="Backspace" ;;
    enter) what="Enter" ;; undo) what="undo (Ctrl+Z) of a character typed" ;;
    cut) what="a character that takes a paragraph of 4096 past its length, with its cut," ;;
  esac
  # The slowest kind of line, with its spread over the runs of the letters.
  awk -v what="$what" -v o="$(long_median "letters-$big-one" "${key}_ms")" \
    -v l="$(long_median "letters-$big-lines" "${key}_ms")" -v worst="$(jq -s -r --arg f "${key}_ms" \
      '[.[] | select(.platform == "offscreen" and (.name | endswith("-one"))) | .[$f]] | max' \
      "$work/long.jsonl")" 'BEGIN {
      printf "| %s in the middle of the %s line of letters, to the repaint (slowest of every kind and run: %.1f ms) | %.1f ms | 50 ms | the same in lines of 80: %.1f ms | | at most 50 ms | %s |\n",
        what, "'"$(size_label "$big")"'", worst, o, l, (o <= 50 && worst <= 50 ? "yes" : "no")
    }'
done
row "peak memory of the one-line document of letters (Load, scrolling, keys)" \
  "$(awk -v k="$(long_median "letters-$big-one" peak_kib)" 'BEGIN { print k / 1024 }')" \
  "$(awk -v k="$(long_median "letters-$big-lines" peak_kib)" 'BEGIN { print k / 1024 }')" \
  "the same characters in lines of 80" MiB time 1.2
# The highest ratio of peak memory over every kind of character.
jq -s -r '[.[] | select(.platform == "offscreen")] as $runs
    | [$runs[] | select(.name | endswith("-one")) | .name | rtrimstr("-one")] | unique
    | map(. as $n | {n: $n,
        r: (([$runs[] | select(.name == $n + "-one") | .peak_kib] | max)
            / ([$runs[] | select(.name == $n + "-lines") | .peak_kib] | min))})
    | max_by(.r) | "\(.n) \(.r)"' "$work/long.jsonl" | while read -r n r; do
  awk -v n="$n" -v r="$r" 'BEGIN {
      printf "| peak memory of a one-line document, the highest of every kind and size (%s, its highest run against the lowest of its lines of 80) | | | | %.2fx | at most 1.2x | %s |\n",
        n, r, (r <= 1.2 ? "yes" : "no")
    }'
done
row "\"&Enregistrer\" of a $editor text from the window" "$(ms save SaveFromWindow)" \
  "$(ms save ToPlainTextAndQSaveFile)" "\`toPlainText()\` + \`QSaveFile\` of as many bytes" ms time 1.3
speed_row "code page: decoding $editor (\`toEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core ToEditorText)" "$(ms core FromLatin1)" "\`QString::fromLatin1\`" 0.9 \
  "$(spread core ToEditorText FromLatin1)"
speed_row "code page: encoding $editor (\`fromEditorText\`, with line breaks)" "$editor_mib" \
  "$(ms core FromEditorText)" "$(ms core ToLatin1)" "\`QString::toLatin1\`" 0.9 \
  "$(spread core FromEditorText ToLatin1)"
awk -v t="$(ms password HashAndRecord)" 'BEGIN {
    printf "| password store: hash and record | %.1f ms | | | | 50 to 250 ms | %s |\n", t,
      (t >= 50 && t <= 250 ? "yes" : "no")
  }'
# What makes guessing costly is the work the verifier asks (Argon2id, libsodium's
# interactive cost), not the milliseconds a given machine takes for it: the goal
# is that cost, and a prompt that answers within 250 ms.
awk -v t="$(ms password Verify)" -v cost="$(jq -r '[.benchmarks[]
      | select((.run_name // .name) | startswith("Verify/")) | .label // empty] | first // "?"' \
      "$work/password.json")" 'BEGIN {
    printf "| password store: verify, at the cost the verifier asks (%s) | %.1f ms | | | | m=65536,t=2 (64 MiB, 2 passes), under 250 ms | %s |\n",
      cost, t, (index(cost, "m=65536,t=2,") == 1 && t <= 250 ? "yes" : "no")
  }'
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
for ending in lf crlf; do
  name="$line_mib-$ending"
  label="$line_mib MiB of lines of 80, $(echo "$ending" | tr a-z A-Z | sed 's/CRLF/CR LF/')"
  large_ratio_row "\"&Enregistrer\" after an edit, $label, to the file written" \
    "$(large_runs_of save "$name" seconds)" "$(large_runs_of write "$name" seconds)" \
    "the same bytes written, synced and renamed" 3 1000 ms
  large_bound_row "memory during that save above the document at rest" "$(over_rest save "$name")" \
    "the document at rest" 16 MiB
  large_ratio_row "Load of $label, to the text shown" "$(large_runs_of load "$name" seconds)" \
    "$(large_runs_of read "$name" seconds)" "its bytes read, unscrambled and decoded" null 1000 ms
  large_ratio_row "the same Load" "$(large_runs_of load "$name" seconds)" \
    "$(large_runs_of setPlainText "$name" seconds)" "\`setPlainText\` of its text in the same window" 1.15 1000 ms
  large_bound_row "peak memory of that Load above the document it built, at rest" \
    "$(over_rest load "$name")" "the document at rest" 16 MiB
done
for mode in load save; do
  large_bound_row "longest time the event loop waits during a $(echo $mode | sed 's/load/Load/;s/save/Save after an edit/') of $big_mib MiB of lines of 80" \
    "$(large_runs_of "$mode" "$big_mib-lf" pause_ms)" "a timer due every 5 ms" 100 ms
done
large_ratio_row "\"&Enregistrer\" after an edit, $big_mib MiB of lines of 80, LF, to the file written" \
  "$(large_runs_of save "$big_mib-lf" seconds)" "$(large_runs_of write "$big_mib-lf" seconds)" \
  "the same bytes written, synced and renamed" 3 1000 ms
row "start to first paint of the main window" "$(ms startup MainWindowStartup)" \
  "$(ms startup MinimalWindowStartup)" "an empty Qt window started the same way" ms time 1.3
row "start to first paint of the main window" "$(ms startup MainWindowStartup)" \
  "$(ms startup MinimalTextWindowStartup)" "a Qt window showing one line of text" ms time 1.3
} | judged
