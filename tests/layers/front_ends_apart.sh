#!/bin/sh
# No front end includes another: the window (app/), the command line (cli/)
# and the service (server/) each stand on the layers below, never on each
# other. Their targets see the whole tree, so this reads their includes.
# Usage: front_ends_apart.sh <source folder>
cd "$1" || exit 2
status=0
for front in app cli server; do
  for other in app cli server; do
    [ "$front" = "$other" ] && continue
    if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$other/" "$front"; then
      echo "$front/ includes a header of $other/" >&2
      status=1
    fi
  done
done
exit $status
