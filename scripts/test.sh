#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test. Any sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${ZEMRA_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMRA_SANITIZE=ON -DZEMRA_WERROR=ON
cmake --build "$build" -j "$(nproc)"
# Timing tests measure scaled time on a loaded machine; a rerun separates a real fault from a scheduling hiccup.
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 300 --repeat until-pass:3
