#!/usr/bin/env bash
# expect-exit.sh CODE PATTERN PROGRAM [ARGS...]: runs the program and passes when it ends with CODE and its
# output (stdout and stderr together) matches the extended regular expression PATTERN.
set -u
code=$1 pattern=$2
shift 2
output=$("$@" 2>&1 </dev/null)
rc=$?
if [ "$rc" -ne "$code" ] || ! grep -qE -- "$pattern" <<<"$output"; then
  printf 'expected exit %s and output matching "%s" from: %s\ngot exit %s and:\n%s\n' "$code" "$pattern" "$*" "$rc" "$output"
  exit 1
fi
