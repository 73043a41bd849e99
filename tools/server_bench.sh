#!/usr/bin/env bash
# Times N validations one after the other through a running prodex-server
# (offices kept warm) against prodex-check started once per file (each run
# starts its own office: the anchor), alternating the two, the same files,
# and prints both side by side. Traffic goes to 127.0.0.1 only.
#
# usage: tools/server_bench.sh [BIN_DIR] [N] [ROUNDS]    (build/bin 20 3)
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
n=${2:-20}
rounds=${3:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/prodex-server-bench-XXXXXX")
server=
cleanup() {
  if [[ -n $server ]]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/prodex-write-sample" "$work/ready.doc"
"$bin/prodex-write-sample" --findings "$work/findings.doc"

"$bin/prodex-server" --listen 127.0.0.1:0 --offices 1 --keep-copies 60s 2> "$work/server.log" &
server=$!
port=
for _ in $(seq 1 300); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.log")
  [[ -n $port ]] && curl -sf "http://127.0.0.1:$port/readyz" > /dev/null && break
  sleep 0.1
done
[[ -n $port ]] || { echo "server_bench: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

now() { date +%s.%N; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# One round: N files through each; the file alternates ready / with findings.
: > "$work/t-server"
: > "$work/t-check"
for round in $(seq 1 "$rounds"); do
  start=$(now)
  for i in $(seq 1 "$n"); do
    f=$([[ $((i % 2)) == 1 ]] && echo ready || echo findings)
    curl -sf --data-binary "@$work/$f.doc" "http://127.0.0.1:$port/v1/validate?mark=0" -o /dev/null ||
      { echo "server_bench: a validation through the server failed" >&2; exit 1; }
  done
  echo "$(echo "$(now) - $start" | bc -l) / $n" | bc -l >> "$work/t-server"
  start=$(now)
  for i in $(seq 1 "$n"); do
    f=$([[ $((i % 2)) == 1 ]] && echo ready || echo findings)
    mkdir -p "$work/check"
    cp "$work/$f.doc" "$work/check/p.doc"
    (cd "$work/check" && "$bin/prodex-check" --json --no-mark -j 1 p.doc > /dev/null) || [[ $? == 1 ]]
    rm -rf "$work/check"
  done
  echo "$(echo "$(now) - $start" | bc -l) / $n" | bc -l >> "$work/t-check"
done
s=$(median < "$work/t-server")
c=$(median < "$work/t-check")
printf 'files per round: %d, rounds: %d, load: %s\n' "$n" "$rounds" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %8.0f ms a file (median of rounds)\n' "prodex-server, one warm office, sequential" "$(echo "$s * 1000" | bc -l)"
printf '%-44s %8.0f ms a file (median of rounds)\n' "prodex-check per file (starts an office)" "$(echo "$c * 1000" | bc -l)"
printf '%-44s %8.2f\n' "server / prodex-check" "$(echo "$s / $c" | bc -l)"
