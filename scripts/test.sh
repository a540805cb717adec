#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Any sanitizer report fails its test.
# Usage: scripts/test.sh [build|run]   (both by default; CI builds other trees beside the run)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
build=${ZEMRA_TEST_BUILD:-build-test}
if [ "$what" != run ]; then
  scripts/deps.sh
  # Line tables only for debug information (-g1): stack traces keep their files and lines, and the objects and
  # links are a fraction of the size. -O1: about a quarter less compile time than -O2 under the sanitizers.
  # Unity batches for the tests and the libraries: each batch reads the shared headers once.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DZEMRA_SANITIZE=ON -DZEMRA_WERROR=ON -DZEMRA_UNITY_TESTS=ON -DZEMRA_UNITY_LIBS=ON
  cmake --build "$build" -j "$(nproc)"
fi
[ "$what" != build ] || exit 0
# Every test runs once: a test that passes only on a rerun is a fault to mend, not to hide.
# Most tests wait (on the simulated instrument's replies, timers, programs they start) far more than they
# compute: three at a time a core keep the cores busy.
ctest --test-dir "$build" -j "$(($(nproc) * 3))" --output-on-failure --timeout 300
