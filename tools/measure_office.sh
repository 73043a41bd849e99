#!/usr/bin/env bash
# Times prodex-check against the office's own PDF export of the same file:
# the shipped sample (examples/proposal_en.doc) and a generated proposal of
# about twenty pages, median of 5 runs
# each, then a batch of 10 files in one call. Not a test: it measures.
#   tools/measure_office.sh [BIN_DIR]   (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp examples/proposal_en.doc "$work/sample.doc"  # the shipped sample
"$bin/prodex-write-sample" --long "$work/long.doc"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The office's export gets a warm private profile, as prodex-check has its own.
pdf_profile="file://$work/pdf-profile"
soffice -env:UserInstallation="$pdf_profile" --headless --convert-to pdf --outdir "$work/pdf" "$work/sample.doc" >/dev/null 2>&1

printf '%-12s %6s %12s %12s %7s %12s\n' file pages check_ms pdf_ms ratio office_calls
for name in sample long; do
  checks=() pdfs=()
  calls=0
  for run in 1 2 3 4 5; do
    # A fresh copy each time: an error-free run marks the file it checks.
    cp "$work/$name.doc" "$work/run.doc"
    start=$(now_ms)
    "$bin/prodex-check" --stats "$work/run.doc" >/dev/null 2>"$work/stats" || true
    checks+=($(($(now_ms) - start)))
    calls=$(sed -n 's/.* \([0-9]*\) office calls.*/\1/p' "$work/stats")
    start=$(now_ms)
    soffice -env:UserInstallation="$pdf_profile" --headless --convert-to pdf --outdir "$work/pdf" \
      "$work/$name.doc" >/dev/null 2>&1
    pdfs+=($(($(now_ms) - start)))
  done
  pages=$(pdfinfo "$work/pdf/$name.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  check=$(printf '%s\n' "${checks[@]}" | median)
  pdf=$(printf '%s\n' "${pdfs[@]}" | median)
  printf '%-12s %6s %12s %12s %7.2f %12s\n' "$name.doc" "${pages:-?}" "$check" "$pdf" \
    "$(awk -v a="$check" -v b="$pdf" 'BEGIN { print a / b }')" "$calls"
done

mkdir -p "$work/batch"
files=()
for i in $(seq 1 10); do
  cp "$work/sample.doc" "$work/batch/sample$i.doc"
  files+=("$work/batch/sample$i.doc")
done
start=$(now_ms)
"$bin/prodex-check" --stats "${files[@]}" >/dev/null 2>"$work/stats" || true
total=$(($(now_ms) - start))
echo "batch of 10 sample files in one call: $total ms, $((total / 10)) ms per file; $(tail -1 "$work/stats")"
