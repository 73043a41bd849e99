#!/usr/bin/env bash
# Times prodex-check against the office's own PDF export of the same file:
# the shipped sample (examples/proposal_en.doc, eight pages) and generated
# proposals of about 20, 50 and 100 pages, median of 5 runs each; then a
# batch of 10 files in one call, and the first call on a machine that never
# ran the program (fresh HOME and TMPDIR: no kept profile). Not a test: it
# measures.
#   tools/measure_office.sh [BIN_DIR...]   (default build/bin)
# With two or more builds (say main's and a branch's) their runs alternate,
# so a busy machine slows each alike.
set -euo pipefail
cd "$(dirname "$0")/.."
bins=()
for b in "${@:-build/bin}"; do bins+=("$(realpath "$b")"); done
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The writer of the newest build that knows --pages.
writer=
for b in "${bins[@]}"; do
  if "$b/prodex-write-sample" --pages 0 "$work/probe.doc" 2>&1 | grep -q -- '--pages needs'; then writer=$b/prodex-write-sample; fi
done
[ -n "$writer" ] || writer=${bins[-1]}/prodex-write-sample
cp examples/proposal_en.doc "$work/sample.doc"  # the shipped sample
names=(sample)
for pages in 20 50 100; do
  "$writer" --pages "$pages" "$work/p$pages.doc" 2>/dev/null || { [ "$pages" = 20 ] && "$writer" --long "$work/p$pages.doc"; } ||
    continue
  names+=("p$pages")
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# A build's name: the folder that holds bin/, or the one above a build/ folder.
label() {
  local dir
  dir=$(dirname "$1")
  [ "$(basename "$dir")" = build ] && dir=$(dirname "$dir")
  if [ ${#bins[@]} -gt 1 ]; then basename "$dir"; else echo -; fi
}

# The office's export gets a warm private profile, as prodex-check has its own.
pdf_profile="file://$work/pdf-profile"
soffice -env:UserInstallation="$pdf_profile" --headless --convert-to pdf --outdir "$work/pdf" "$work/sample.doc" >/dev/null 2>&1
# A second export runs on a copy of prodex-check's own kept profile, which
# spares the office its renderer self-test at start: the fairest match.
for b in "${bins[@]}"; do
  cp "$work/sample.doc" "$work/warmup.doc"
  "$b/prodex-check" "$work/warmup.doc" >/dev/null 2>&1 || true
done
kept_profile=$(ls -d "${TMPDIR:-/tmp}/prodex-office-profile-$(id -u)"-s* 2>/dev/null | tail -1)
cp -r "$kept_profile" "$work/kept-profile" 2>/dev/null || mkdir -p "$work/kept-profile"
kept_url="file://$work/kept-profile"

# The office's own conversion of a file (PDF unless a filter is given), in ms.
export_ms() {
  local start
  start=$(now_ms)
  soffice -env:UserInstallation="$1" --headless --convert-to "${3:-pdf}" --outdir "$work/pdf" "$2" >/dev/null 2>&1
  echo $(($(now_ms) - start))
}

# prodex-check on a fresh copy (an error-free run marks the file it checks):
# prints the milliseconds, leaves the call counts in $work/stats.
check_ms() {
  local start ms
  cp "$2" "$work/run.doc"
  start=$(now_ms)
  "$1/prodex-check" --stats "$work/run.doc" >/dev/null 2>"$work/stats" || true
  ms=$(($(now_ms) - start))
  echo "$ms"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# txt_kept_ms: the office's own text export on the kept profile. It starts
# the office, opens the file and writes its plain text: less than a
# validation does (no walk of laid-out lines, no Word saves), so a floor for
# its time; its ratio is to the PDF export.
printf '%-10s %5s %-10s %8s %8s %9s %7s %6s %11s %6s %11s %6s %7s %8s\n' file pages build check_ms ms/page added_ms/pg \
  pdf_ms ratio pdf_kept_ms ratio txt_kept_ms ratio calls inside
declare -A sample_ms
for name in "${names[@]}"; do
  declare -A checks=() calls=() inside=()
  pdfs=() kepts=() txts=()
  for run in $(seq 1 "$runs"); do
    for b in "${bins[@]}"; do
      checks[$b]+="$(check_ms "$b" "$work/$name.doc") "
      calls[$b]=$(sed -n 's/.* \([0-9]*\) office calls.*/\1/p' "$work/stats")
      inside[$b]=$(sed -n 's/.* \([0-9]*\) calls inside the office.*/\1/p' "$work/stats")
    done
    pdfs+=($(export_ms "$pdf_profile" "$work/$name.doc"))
    kepts+=($(export_ms "$kept_url" "$work/$name.doc"))
    txts+=($(export_ms "$kept_url" "$work/$name.doc" txt:Text))
  done
  pages=$(pdfinfo "$work/pdf/$name.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  pdf=$(printf '%s\n' "${pdfs[@]}" | median)
  kept=$(printf '%s\n' "${kepts[@]}" | median)
  txt=$(printf '%s\n' "${txts[@]}" | median)
  for b in "${bins[@]}"; do
    check=$(printf '%s\n' ${checks[$b]} | median)
    [ "$name" = sample ] && sample_ms[$b]=$check && sample_pages=${pages:-8}
    added=$(awk -v c="$check" -v s="${sample_ms[$b]}" -v p="${pages:-0}" -v sp="${sample_pages:-8}" \
      'BEGIN { if (p > sp) printf "%.1f", (c - s) / (p - sp); else print "-" }')
    printf '%-10s %5s %-10s %8s %8.1f %11s %7s %6.2f %11s %6.2f %11s %6.2f %7s %8s\n' "$name.doc" "${pages:-?}" \
      "$(label "$b")" "$check" "$(awk -v a="$check" -v p="${pages:-1}" 'BEGIN { print a / p }')" "$added" "$pdf" \
      "$(awk -v a="$check" -v b="$pdf" 'BEGIN { print a / b }')" "$kept" \
      "$(awk -v a="$check" -v b="$kept" 'BEGIN { print a / b }')" "$txt" \
      "$(awk -v a="$txt" -v b="$kept" 'BEGIN { print a / b }')" "${calls[$b]}" "${inside[$b]}"
  done
done

for b in "${bins[@]}"; do
  mkdir -p "$work/batch"
  files=()
  for i in $(seq 1 10); do
    cp "$work/sample.doc" "$work/batch/sample$i.doc"
    files+=("$work/batch/sample$i.doc")
  done
  start=$(now_ms)
  "$b/prodex-check" --stats "${files[@]}" >/dev/null 2>"$work/stats" || true
  total=$(($(now_ms) - start))
  echo "batch of 10 sample files in one call ($(label "$b")): $total ms, $((total / 10)) ms per file; $(tail -1 "$work/stats")"
done

# The very first call: no kept profile, nothing of the office's in HOME.
cold_pdf=()
declare -A colds=()
for run in 1 2 3; do
  for b in "${bins[@]}"; do
    home=$(mktemp -d "$work/cold-XXXXXX")
    mkdir -p "$home/tmp"
    cp "$work/sample.doc" "$home/run.doc"
    start=$(now_ms)
    HOME=$home TMPDIR=$home/tmp "$b/prodex-check" "$home/run.doc" >/dev/null 2>&1 || true
    colds[$b]+="$(($(now_ms) - start)) "
  done
  home=$(mktemp -d "$work/cold-XXXXXX")
  start=$(now_ms)
  HOME=$home TMPDIR=$home soffice -env:UserInstallation="file://$home/profile" --headless --convert-to pdf \
    --outdir "$home" "$work/sample.doc" >/dev/null 2>&1
  cold_pdf+=($(($(now_ms) - start)))
done
for b in "${bins[@]}"; do
  echo "cold start, sample, no kept profile ($(label "$b")): $(printf '%s\n' ${colds[$b]} | median) ms" \
    "(median of 3; PDF export on a fresh profile: $(printf '%s\n' "${cold_pdf[@]}" | median) ms)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
