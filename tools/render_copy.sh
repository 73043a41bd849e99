#!/usr/bin/env bash
# Renders the marked copy of a sample with findings through the office, with
# its review comments in the margin, as the pictures in docs/screenshots/.
#   tools/render_copy.sh [BIN_DIR] [OUT_DIR]   (default build/bin, docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
out=$(realpath "${2:-docs/screenshots}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/prodex-write-sample" --findings "$work/proposal.docx"
status=0
"$bin/prodex-check" "$work/proposal.docx" >/dev/null || status=$?
[[ $status == 1 ]] || { echo "render_copy: expected findings (status 1), got $status" >&2; exit 1; }
# The office draws each comment as a note at its place in the PDF (this
# office's export cannot draw the notes' text in the margin); the texts are
# read back by the office tests.
soffice -env:UserInstallation="file://$work/profile" --headless \
  --convert-to 'pdf:writer_pdf_Export:{"ExportNotes":{"type":"boolean","value":"true"}}' --outdir "$work" \
  "$work/proposal_error.docx" >/dev/null 2>&1
# The page of the personnel tables: the grant and the two empty cells.
pages=$(pdfinfo "$work/proposal_error.pdf" | awk '/^Pages:/ { print $2 }')
for page in $(seq 2 "$pages"); do
  if pdftotext -f "$page" -l "$page" "$work/proposal_error.pdf" - 2>/dev/null | grep -q 'Lebedev'; then
    pdftoppm -f "$page" -l "$page" -r 80 -png -singlefile "$work/proposal_error.pdf" "$out/copy-with-comments" 2>/dev/null
    echo "copy-with-comments.png: page $page of $pages"
    exit 0
  fi
done
echo "render_copy: no page shows the personnel tables" >&2
exit 1
