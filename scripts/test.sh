#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Any sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${ZEMRA_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMRA_SANITIZE=ON -DZEMRA_WERROR=ON
cmake --build "$build" -j "$(nproc)"
# Every test runs once: a test that passes only on a rerun is a fault to mend, not to hide.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300
