#!/usr/bin/env bash
# Times, side by side in one run with the rounds alternating, on the
# 8-page example:
#   - prodex-check --server against a warm prodex-server (one office), and
#     prodex-check alone (which starts its own office): the client's ratio;
#   - the service's own validation (its time in the office, from its request
#     log) with the copy and with copy=0, against the resident office's own
#     PDF export (bench_resident, the same machine, the same minute);
# and prints the machine's load beside the figures. Traffic goes to
# 127.0.0.1 only. Not a test: it measures.
#
# usage: tools/fleet_bench.sh [BIN_DIR] [ROUNDS]    (build/bin 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
rounds=${2:-7}
example="$root/examples/proposal_en.doc"
work=$(mktemp -d "${TMPDIR:-/tmp}/prodex-fleet-bench-XXXXXX")
server=
cleanup() {
  if [[ -n $server ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "load before: $(uptime)"
"$bin/prodex-server" --listen 127.0.0.1:0 --offices 1 2> "$work/server.log" &
server=$!
port=
for _ in $(seq 1 600); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
  [[ -n $port ]] && curl -sf "http://127.0.0.1:$port/readyz" > /dev/null && break
  sleep 0.1
done
[[ -n $port ]] || { echo "fleet_bench: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
url="http://127.0.0.1:$port"

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Seconds of one prodex-check call on a fresh copy of the example.
timed_check() {
  rm -rf "$work/run" && mkdir "$work/run" && cp "$example" "$work/run/p.doc"
  local start status=0
  start=$(now)
  (cd "$work/run" && "$bin/prodex-check" --json --no-mark -j 1 "$@" p.doc > out.json 2> err.txt) || status=$?
  [[ $status -le 1 ]] || { echo "fleet_bench: prodex-check $* failed:" >&2; cat "$work/run/err.txt" >&2; exit 1; }
  echo "$(now) - $start" | bc -l
}
post() {
  curl -sf -H "X-Request-Id: $1" -H 'Accept: multipart/mixed' --data-binary "@$example" \
    "$url/v1/validate?mark=0&copy=$2" -o /dev/null || { echo "fleet_bench: a request failed" >&2; exit 1; }
}

# Warm the service's office and the client's page cache alike.
post warm-1 1
post warm-2 0
timed_check --server "$url" > /dev/null
: > "$work/t-client"
: > "$work/t-alone"
for round in $(seq 1 "$rounds"); do
  timed_check --server "$url" >> "$work/t-client"
  timed_check >> "$work/t-alone"
  post "copy-$round" 1
  post "nocopy-$round" 0
done
"$bin/bench_resident" "$rounds" "$example" > "$work/resident.txt"

office_ms() {
  grep "\"id\":\"$1-" "$work/server.log" | sed -n 's/.*"office_seconds":\([0-9.e-]*\).*/\1/p' | median |
    awk '{printf "%.0f", $1 * 1000}'
}
client=$(median < "$work/t-client")
alone=$(median < "$work/t-alone")
copy_ms=$(office_ms copy)
nocopy_ms=$(office_ms nocopy)
pdf_ms=$(awk 'NR == 2 {print $(NF - 3)}' "$work/resident.txt")

printf 'rounds: %d, file: %s\n' "$rounds" "examples/proposal_en.doc (8 pages)"
printf '%-58s %7.0f ms\n' "prodex-check --server, warm service (1 office)" "$(echo "$client * 1000" | bc -l)"
printf '%-58s %7.0f ms\n' "prodex-check alone (starts its office)" "$(echo "$alone * 1000" | bc -l)"
printf '%-58s %7.2f   (goal <= 0.25)\n' "--server / alone" "$(echo "$client / $alone" | bc -l)"
printf '%-58s %7d ms\n' "service's validation, time in office, with the copy" "$copy_ms"
printf '%-58s %7d ms\n' "service's validation, time in office, copy=0" "$nocopy_ms"
printf '%-58s %7d ms   (%.0f %%)\n' "copy=0 takes off" "$((copy_ms - nocopy_ms))" \
  "$(echo "($copy_ms - $nocopy_ms) * 100 / $copy_ms" | bc -l)"
printf '%-58s %7s ms\n' "resident office's own PDF export (bench_resident)" "$pdf_ms"
printf '%-58s %7.2f   (goal <= 0.88)\n' "service's validation / PDF export" "$(echo "$copy_ms / $pdf_ms" | bc -l)"
echo "bench_resident, same run:"
sed 's/^/  /' "$work/resident.txt"
echo "load after: $(uptime)"
