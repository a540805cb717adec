#!/usr/bin/env bash
# receive-log.sh ZEMRA-RECEIVE: with its output in a file the receive writes each stage as a line of its
# own, and nothing rewrites a line in place (a log stays readable); the summary names the mode in words.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$1" >"$log" 2>&1
rc=$?
stages=$(grep -c '^\[stage ' "$log")
if [ "$rc" -ne 0 ] || [ "$stages" -lt 2 ] || grep -q $'\r' "$log" ||
   ! grep -qE '^Global channel [0-9]+, mode (Combination|Program) (Play|Edit)\.$|, mode (Multi|Global)\.$' "$log"; then
  echo "expected exit 0, a line per stage, no carriage return and the mode in words; got exit $rc, $stages stage lines:"
  cat -A "$log" | cut -c1-300 | head -40
  exit 1
fi
