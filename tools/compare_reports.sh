#!/usr/bin/env bash
# Runs two builds of prodex-check --json over copies of the same documents
# and diffs what they report: the shared corpus of real Word files and the
# generated proposals (sample, Russian sample, twenty pages), each run on a
# fresh copy in a private folder. The copies' text is compared as well. Not
# a test: a change meant only to be faster must leave this silent. With
# --formats, the other outputs of the same files are compared too: the
# --report page and CSV, the short lines in English and Russian.
#   tools/compare_reports.sh [--formats] BIN_DIR_BEFORE BIN_DIR_AFTER [CORPUS_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
formats=false
if [ "${1:-}" = --formats ]; then
  formats=true
  shift
fi
before=$(realpath "$1")
after=$(realpath "$2")
corpus=$(realpath "${3:-/work/shared/corpus/word-documents}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/source"
cp "$corpus"/* "$work/source/" 2>/dev/null || true
"$after/prodex-write-sample" "$work/source/proposal_en.doc"
"$after/prodex-write-sample" --ru "$work/source/proposal_ru.doc"
"$after/prodex-write-sample" --long "$work/source/proposal_long.doc"
"$after/prodex-write-sample" "$work/source/proposal_en.docx"

run() {
  local bin=$1 name=$2
  # The same folder name for both runs: the reports carry the paths.
  rm -rf "$work/docs"
  cp -r "$work/source" "$work/docs"
  # The time a run took differs from run to run.
  (cd "$work/docs" && "$bin/prodex-check" --json -- * 2>"$work/$name.err" || true) |
    sed 's/"seconds":[0-9.e+-]*,//' >"$work/$name.json"
  # The marked copies' text, as the office reads it back.
  mkdir -p "$work/$name-copies"
  for copy in "$work/docs"/*_ready.doc* "$work/docs"/*_error.doc* "$work/docs"/*_warns.doc*; do
    [ -e "$copy" ] || continue
    cmp -s "$copy" "$work/source/$(basename "$copy")" 2>/dev/null && continue
    cp "$copy" "$work/$name-copies/"
  done
  # The originals an error-free run marked.
  for original in "$work/docs"/*; do
    cmp -s "$original" "$work/source/$(basename "$original")" 2>/dev/null || \
      [ ! -e "$work/source/$(basename "$original")" ] || cp "$original" "$work/$name-copies/marked-$(basename "$original")"
  done
}

# One more call of a build over fresh copies: what it prints and the
# report it writes, under <name>.<label>.
other() {
  local bin=$1 name=$2 label=$3 report=$4
  shift 4
  rm -rf "$work/docs"
  cp -r "$work/source" "$work/docs"
  (cd "$work/docs" && "$bin/prodex-check" --no-mark "$@" --report "$report" -- * 2>/dev/null || true) \
    >"$work/$name.$label.out"
  cp "$work/docs/$report" "$work/$name.$label.$report"
}

run "$before" before
run "$after" after
status=0
if $formats; then
  for side in before after; do
    bin=$before
    [ $side = after ] && bin=$after
    other "$bin" $side short-en report.csv --format short
    other "$bin" $side short-ru report.html --format short --lang ru
    other "$bin" $side text-en report.html
  done
  for label in short-en.out short-en.report.csv short-ru.out short-ru.report.html text-en.out text-en.report.html; do
    if diff -u "$work/before.$label" "$work/after.$label" >"$work/$label.diff"; then
      echo "$label identical: $(wc -l <"$work/after.$label") lines"
    else
      echo "$label differs: $(grep -c '^[-+][^-+]' "$work/$label.diff") lines changed"
      if [ -n "${KEEP_DIFFS:-}" ]; then
        mkdir -p "$KEEP_DIFFS"
        cp "$work/$label.diff" "$KEEP_DIFFS/"
      fi
      status=1
    fi
  done
fi
if diff -u "$work/before.json" "$work/after.json"; then
  echo "reports identical: $(grep -c '"path"' "$work/after.json") files"
else
  status=1
fi
diff -u "$work/before.err" "$work/after.err" || status=1
# Text of every copy and mark, converted by the office itself.
for side in before after; do
  (cd "$work/$side-copies" && ls) >"$work/$side.list"
  mkdir -p "$work/$side-text"
  if [ -n "$(ls "$work/$side-copies")" ]; then
    soffice -env:UserInstallation="file://$work/txt-profile" --headless --convert-to txt:Text --outdir "$work/$side-text" \
      "$work/$side-copies"/* >/dev/null 2>&1
  fi
done
if diff -u "$work/before.list" "$work/after.list" && diff -r "$work/before-text" "$work/after-text"; then
  echo "copies and marks identical in text: $(wc -l <"$work/after.list") files"
else
  status=1
fi
exit $status
