#!/usr/bin/env bash
# receive-log.sh ZEMRA-RECEIVE: with its output in a file the receive writes each stage as a line of its
# own, and nothing rewrites a line in place (a log stays readable).
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$1" >"$log" 2>&1
rc=$?
stages=$(grep -c '^\[stage ' "$log")
if [ "$rc" -ne 0 ] || [ "$stages" -lt 2 ] || grep -q $'\r' "$log"; then
  echo "expected exit 0, a line per stage and no carriage return; got exit $rc, $stages stage lines:"
  cat -A "$log" | cut -c1-300 | head -40
  exit 1
fi
