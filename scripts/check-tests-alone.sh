#!/usr/bin/env bash
# Every test source compiles on its own. The CI builds compile the tests in unity batches, where a source that
# leans on a batch mate's include or using-declaration still compiles; the default configuration (no batches)
# then fails. So each test source of a tree configured without batches is parsed once, syntax only. The
# standard library and the test framework are precompiled (their headers are half of each parse); the
# project's own headers never are, so a source missing one of them, or a using-declaration, fails here.
# Usage: scripts/check-tests-alone.sh [BUILD_DIR]   (a configure-only tree; nothing is built in it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-alone}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEMRA_UNITY_TESTS=OFF -DZEMRA_UNITY_LIBS=OFF >/dev/null
build=$(cd "$build" && pwd)
pch="$build/tests-alone"
mkdir -p "$pch"
# One set of code-generation flags for every source, so that one precompiled header serves them all.
common=(-std=c++20 -O0 -DGTEST_HAS_PTHREAD=1)
cat >"$pch/frameworks.h" <<'EOF'
#include <bits/stdc++.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
EOF
g++ "${common[@]}" -x c++-header "$pch/frameworks.h" -o "$pch/frameworks.h.gch"

# Each test source's compile command, its output, dependency and debug flags dropped.
ninja -C "$build" -t commands | grep -E "^/usr/bin/(c\+\+|g\+\+).* -c $PWD/tests/[^ ]+\.cpp\$" |
  sed -E -e 's/ -o [^ ]+ / /; s/ -MD -MT [^ ]+ -MF [^ ]+ / /' \
    -e ':a; s/ -(O[0-9s]?|g[0-9]?|gz=zlib|fPIC|fPIE) / /; ta' >"$pch/commands"
count=$(wc -l <"$pch/commands")
# A failing source prints its errors; xargs then ends non-zero.
if ! xargs -P "$(nproc)" -d '\n' -I{} sh -c "{} ${common[*]} -include $pch/frameworks.h -Winvalid-pch -fsyntax-only" \
  <"$pch/commands"; then
  echo "check-tests-alone: a test source does not compile on its own (above): it leans on what its unity batch mates include"
  exit 1
fi
echo "check-tests-alone: all $count test sources compile on their own"
