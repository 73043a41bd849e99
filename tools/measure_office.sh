#!/usr/bin/env bash
# Times prodex-check against the office's own PDF export of the same file:
# the shipped sample (examples/proposal_en.doc) and a generated proposal of
# about twenty pages, median of 5 runs each, then a batch of 10 files in one
# call. Not a test: it measures.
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
# A second export runs on a copy of prodex-check's own kept profile, which
# spares the office its renderer self-test at start: the fairest match.
cp "$work/sample.doc" "$work/warmup.doc"
"$bin/prodex-check" "$work/warmup.doc" >/dev/null 2>&1 || true
kept_profile=$(ls -d "${TMPDIR:-/tmp}/prodex-office-profile-$(id -u)"-s* 2>/dev/null | tail -1)
cp -r "$kept_profile" "$work/kept-profile" 2>/dev/null || mkdir -p "$work/kept-profile"
kept_url="file://$work/kept-profile"

pdf_ms() {
  local start
  start=$(now_ms)
  soffice -env:UserInstallation="$1" --headless --convert-to pdf --outdir "$work/pdf" "$2" >/dev/null 2>&1
  echo $(($(now_ms) - start))
}

printf '%-11s %5s %9s %7s %6s %12s %6s %13s %13s\n' file pages check_ms pdf_ms ratio pdf_kept_ms ratio \
  office_calls inside_office
for name in sample long; do
  checks=() pdfs=() kepts=()
  calls=0 inside=0
  for run in 1 2 3 4 5; do
    # A fresh copy each time: an error-free run marks the file it checks.
    cp "$work/$name.doc" "$work/run.doc"
    start=$(now_ms)
    "$bin/prodex-check" --stats "$work/run.doc" >/dev/null 2>"$work/stats" || true
    checks+=($(($(now_ms) - start)))
    calls=$(sed -n 's/.* \([0-9]*\) office calls.*/\1/p' "$work/stats")
    inside=$(sed -n 's/.* \([0-9]*\) calls inside the office.*/\1/p' "$work/stats")
    pdfs+=($(pdf_ms "$pdf_profile" "$work/$name.doc"))
    kepts+=($(pdf_ms "$kept_url" "$work/$name.doc"))
  done
  pages=$(pdfinfo "$work/pdf/$name.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  check=$(printf '%s\n' "${checks[@]}" | median)
  pdf=$(printf '%s\n' "${pdfs[@]}" | median)
  kept=$(printf '%s\n' "${kepts[@]}" | median)
  printf '%-11s %5s %9s %7s %6.2f %12s %6.2f %13s %13s\n' "$name.doc" "${pages:-?}" "$check" "$pdf" \
    "$(awk -v a="$check" -v b="$pdf" 'BEGIN { print a / b }')" "$kept" \
    "$(awk -v a="$check" -v b="$kept" 'BEGIN { print a / b }')" "$calls" "$inside"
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
