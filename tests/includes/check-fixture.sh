#!/usr/bin/env bash
# The include check on a small tree: it must refuse exactly the upward includes, the includes across the
# pages folder's rooms and the sources outside its rooms listed in expected.txt (and pass over includes that
# go down, stay beside or in their folder, reach a room the including room builds on or an excepted file, or
# are only mentioned in comments).
set -u
here=$(cd "$(dirname "$0")" && pwd)
output=$("$here/../../scripts/check-includes.sh" "$here/fixture" 2>/dev/null)
rc=$?
[ "$rc" -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
diff <(sort <<<"$output") <(sort "$here/expected.txt") || { echo "the check's findings differ from expected.txt (< found, > expected)"; exit 1; }
