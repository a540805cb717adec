#!/usr/bin/env bash
# Installs what is missing, builds, and starts the most complete program the project has today.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what runs is built; scripts/test.sh builds the rest.
cmake --build build -j "$(nproc)" --target zemra-receive
exec build/tools/zemra-receive "$@"
