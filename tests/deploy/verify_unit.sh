#!/usr/bin/env bash
# The service unit as shipped: systemd-analyze verify finds nothing to say
# (its program pointed at this build's), it holds the hardening a reviewer
# expects, and prodex-server takes its command line.
# usage: verify_unit.sh UNIT PRODEX_SERVER
set -euo pipefail
unit=$1 server=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sed "s#/usr/bin/prodex-server#$server#g" "$unit" >"$work/prodex-server.service"
if ! out=$(systemd-analyze verify "$work/prodex-server.service" 2>&1) || [ -n "$out" ]; then
  echo "systemd-analyze verify: ${out:-failed}"
  exit 1
fi

status=0
for line in DynamicUser=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes \
  Restart=on-failure KillMode=mixed CapabilityBoundingSet=; do
  grep -qx "$line" "$unit" || { echo "missing: $line"; status=1; }
done
for key in MemoryMax CacheDirectory TimeoutStopSec; do
  grep -q "^$key=." "$unit" || { echo "missing: $key="; status=1; }
done
grep -q '^Environment=HOME=%C/' "$unit" || { echo "HOME is not the cache folder"; status=1; }

# Every ExecStart's options are prodex-server's: --help comes last, so it is
# reached only when all before it were taken.
grep '^ExecStart=/' "$unit" >"$work/exec"
[ -s "$work/exec" ] || { echo "no ExecStart"; exit 1; }
while read -r line; do
  read -ra args <<<"${line#ExecStart=}"
  grep -q -- '--drain' <<<"$line" || { echo "ExecStart without --drain: $line"; status=1; }
  if ! "$server" "${args[@]:1}" --help >/dev/null 2>"$work/err"; then
    echo "prodex-server refuses the unit's command line: $(head -n 1 "$work/err")"
    status=1
  fi
done <"$work/exec"
exit $status
