#!/usr/bin/env bash
# Installs what is missing, builds, and starts the most complete program the project has today.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
exec build/tools/zemra-demo "$@"
