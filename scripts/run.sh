#!/usr/bin/env bash
# Installs what is missing, builds and starts the standalone editor with the simulated instrument switched
# on (--hardware: look for a real instrument instead). With a display it opens the editor's window, saves it
# as a PNG once connected and stays until the user quits; without one it connects, receives the instrument's
# memory, saves the editor window as a PNG, says where and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
args=(--simulator)
for a in "$@"; do
  case "$a" in
    --hardware) args=() ;;
    -h|--help) echo "usage: scripts/run.sh [--hardware]"; exit 0 ;;
    *) echo "scripts/run.sh: unknown option '$a'" >&2; exit 2 ;;
  esac
done
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what runs is built (the editor and its plug-in); scripts/test.sh builds the rest.
cmake --build build -j "$(nproc)" --target zemra-editor
exec build/bin/zemra-editor "${args[@]}" --png "$PWD/build/zemra-editor.png"
