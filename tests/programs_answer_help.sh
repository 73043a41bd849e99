#!/usr/bin/env bash
# Every program we build answers --help and -h with its usage on standard
# output and status 0, an unknown option with status 64, and writes no
# file for either. The window, which a desktop may start with any
# arguments, answers the help alone (window:PROGRAM).
#   tests/programs_answer_help.sh [window:]PROGRAM...
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
for program in "$@"; do
  cases=("--help 0" "-h 0" "--no-such-option 64")
  if [[ $program == window:* ]]; then
    program=${program#window:}
    cases=("--help 0" "-h 0")
  fi
  name=$(basename "$program")
  for case in "${cases[@]}"; do
    set -- $case
    option=$1 want=$2
    dir="$work/$name$option"
    mkdir -p "$dir"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen timeout 20 "$program" "$option" >out 2>err </dev/null)
    got=$?
    written=$(cd "$dir" && ls -A | grep -v -x -e out -e err)
    ok=1
    [ "$got" = "$want" ] || ok=0
    [ -z "$written" ] || ok=0
    if [ "$want" = 0 ] && ! grep -qi '^usage' "$dir/out"; then ok=0; fi
    if [ "$ok" = 1 ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAIL: $name $option: status $got (want $want), wrote: ${written:-nothing}; said: $(head -c 200 "$dir/out" "$dir/err" | tr '\n' ' ')"
    fi
  done
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
