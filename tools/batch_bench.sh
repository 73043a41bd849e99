#!/usr/bin/env bash
# Times prodex-check --json over sample proposals with one office (-j 1) and
# with two side by side (-j 2), in alternating runs, the median of each, and
# checks that every run prints the same bytes on both outputs and exits alike.
#
# usage: tools/batch_bench.sh [BIN_DIR] [FILES] [RUNS]    (build/bin 40 3)
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
files=${2:-40}
runs=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/prodex-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Half English .doc, half Russian .docx, made by the office once.
"$bin/prodex-write-sample" "$work/en.doc"
"$bin/prodex-write-sample" --ru "$work/ru.docx"

# A run validates, copies and marks: each starts from the same files.
lay() {
  rm -rf "$work/run"
  mkdir "$work/run"
  for i in $(seq -w 1 "$files"); do
    if ((10#$i % 2)); then cp "$work/en.doc" "$work/run/p$i.doc"; else cp "$work/ru.docx" "$work/run/p$i.docx"; fi
  done
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

load=$(cut -d' ' -f1-3 /proc/loadavg)
declare -A seconds
: > "$work/times-1"
: > "$work/times-2"
# The runs of -j 1 and -j 2 alternate, so that a machine whose speed drifts
# (a shared host) slows both alike.
for run in $(seq 1 "$runs"); do
  for jobs in 1 2; do
    lay
    start=$(date +%s.%N)
    status=0
    (cd "$work/run" && "$bin/prodex-check" --json -j "$jobs" p*) > "$work/out" 2> "$work/err" || status=$?
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {print b - a}' >> "$work/times-$jobs"
    echo "$status" >> "$work/out"
    if [[ ! -e $work/first.out ]]; then
      cp "$work/out" "$work/first.out"
      cp "$work/err" "$work/first.err"
    elif ! cmp -s "$work/out" "$work/first.out" || ! cmp -s "$work/err" "$work/first.err"; then
      echo "-j $jobs run $run differs from the first -j 1 run:" >&2
      diff "$work/first.out" "$work/out" | head -5 >&2 || true
      diff "$work/first.err" "$work/err" | head -5 >&2 || true
      exit 1
    fi
  done
done
for jobs in 1 2; do
  seconds[$jobs]=$(median < "$work/times-$jobs")
  echo "-j $jobs: $files files, median of $runs runs $(printf %.2f "${seconds[$jobs]}") s" \
       "(runs: $(tr '\n' ' ' < "$work/times-$jobs" | xargs printf '%.2f '))"
done
# Each pair of neighbouring runs gives a ratio of its own; their median is
# the figure least moved by the drift.
pairs=$(paste "$work/times-1" "$work/times-2" | awk '{print $1 / $2}' | median)
echo "per pair of neighbouring runs, median of -j 1 / -j 2: $(printf %.2f "$pairs")x"
echo "throughput -j 2 / -j 1: $(awk -v a="${seconds[1]}" -v b="${seconds[2]}" 'BEGIN {printf "%.2f", a / b}')x" \
     "on $(nproc) cores; load average before: $load"
echo "outputs and exit status identical in all $((2 * runs)) runs; summary: $(tail -2 "$work/first.out" | head -1)"
