#!/usr/bin/env bash
# The Debian package as cpack builds it: its files, its dependencies, the
# unit as shipped, and the programs run from the unpacked tree (through the
# links in usr/bin, so they must find their module beside their bin/).
# usage: check_package.sh CPACK BUILD_DIR SOURCE_DIR PROGRAM...
set -euo pipefail
cpack=$1 build=$2 src=$3
shift 3
programs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! (cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
debs=("$work"/out/prodex_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "no single prodex_*.deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
status=0
fail() { echo "$*"; status=1; }

dpkg-deb -f "$deb" >"$work/control"
cat "$work/control"
grep -qx 'Package: prodex' "$work/control" || fail "the package is not named prodex"
depends=$(sed -n 's/^Depends: //p' "$work/control")
# The office, Qt, the HTTP library, libzip, the UNO runtime, the fonts.
wanted=(libreoffice-writer libcpp-httplib0.11 libzip4 libuno-sal3 libuno-cppu3 fonts-liberation2 libc6)
[[ " ${programs[*]} " == *" prodex "* ]] && wanted+=(libqt6widgets6)
for dep in "${wanted[@]}"; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

dpkg-deb -c "$deb" | awk '{ if ($6 ~ /^l/ || $1 ~ /^l/) print $6, $7, $8; else print $6 }' >"$work/files"
echo "--- files"
cat "$work/files"
for f in ./usr/lib/prodex/lib/libprodex_inoffice.so ./usr/lib/systemd/system/prodex-server.service \
  ./usr/share/doc/prodex/deploy.md ./usr/share/doc/prodex/deploy/haproxy.cfg ./usr/share/doc/prodex/examples/proposal_en.doc; do
  grep -qx -- "$f" "$work/files" || fail "missing $f"
done
for p in "${programs[@]}"; do
  grep -qx -- "./usr/lib/prodex/bin/$p" "$work/files" || fail "missing ./usr/lib/prodex/bin/$p"
  grep -qx -- "./usr/bin/$p -> ../lib/prodex/bin/$p" "$work/files" || fail "usr/bin/$p is not a link to ../lib/prodex/bin/$p"
done
grep -v -e '^\./usr/' -e '^\./$' -e '^\./usr/$' "$work/files" && fail "files outside /usr"

dpkg-deb -x "$deb" "$work/root"
cmp "$work/root/usr/lib/systemd/system/prodex-server.service" "$src/docs/deploy/prodex-server.service" ||
  fail "the unit is not docs/deploy/prodex-server.service"
for f in "$work"/root/usr/lib/prodex/bin/* "$work"/root/usr/lib/prodex/lib/*.so; do
  if readelf -d "$f" | grep -E 'RPATH|RUNPATH' | grep -q -- "$build"; then fail "$f searches the build folder"; fi
  if readelf -S "$f" | grep -q '\.debug_info'; then fail "$f is not stripped"; fi
done

# The unpacked prodex-check, called through its link, validates the shipped
# examples: a ready one (0) and one with errors (1). Without its module the
# run would still be made, outside the office, so the loader's trace (which
# the office inherits) must show the office loading the unpacked module.
mkdir "$work/check" "$work/trace"
cp "$work/root/usr/share/doc/prodex/examples/proposal_en.doc" "$work/root/usr/share/doc/prodex/examples/proposal_en_errors.doc" "$work/check/"
for case in proposal_en.doc:0:ready proposal_en_errors.doc:1:errors; do
  IFS=: read -r name want verdict <<<"$case"
  got=0
  (cd "$work/check" && LD_DEBUG=files LD_DEBUG_OUTPUT="$work/trace/$name" "$work/root/usr/bin/prodex-check" --json \
    --no-mark "$name") >"$work/out.json" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || fail "the unpacked prodex-check on $name ended with $got, not $want: $(cat "$work/err")"
  grep -q "\"verdict\":\"$verdict\"" "$work/out.json" || fail "the unpacked prodex-check on $name: $(head -c 300 "$work/out.json")"
  grep -qs "file=$work/root/usr/lib/prodex/lib/libprodex_inoffice.so .*dynamically loaded" "$work/trace/$name".* ||
    fail "the office did not load the unpacked module on $name"
done
exit $status
