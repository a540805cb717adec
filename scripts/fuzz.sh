#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (sanitizers on) and runs each for a bounded time from a
# seed corpus our own writers make. ZEMRA_FUZZ_SECONDS sets the time per target (default 60): the slow link and
# loader get three and two times as much, the small readers two thirds and the rest four fifths (on average a little
# less than that time a target). Each target takes inputs as long as its reader does (the seed writer says how long;
# 128 KB where the reader sets no limit of its own).
# Any crash, hang, leak or sanitizer report fails the run.
# Usage: scripts/fuzz.sh [build|run]   (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
seconds=${ZEMRA_FUZZ_SECONDS:-60}
build=${ZEMRA_FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (Debian: clang), skipped"
  exit 0
fi
if [ "$what" != run ]; then
  cmake -S tests/fuzz -B "$build" -G Ninja -DZEMRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ ${ZEMRA_FUZZ_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
[ "$what" != build ] || exit 0
corpus="$build/corpus"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
rm -rf "$build/max_len"
"$build/fuzz_seeds" "$corpus"
targets=(archive stream pcg hilevel settings host_midi uri_list info_plist clipboard chunk loader load_errors sysex midi_in link prefs png)
# One target a core at a time: each runs single-threaded for its time.
fuzz_one() {
  local t=$1 max_len schedule run
  mkdir -p "$corpus/$t" "$build/artifacts/$t"
  max_len=131072
  [ -f "$build/max_len/$t" ] && max_len=$(cat "$build/max_len/$t")
  # An input to the link runs the synth model's handlers and covers thousands of features; the entropic
  # schedule's per-feature bookkeeping cost up to as much again as running the input.
  case $t in
    link) schedule=(-entropic=0) ;;
    *) schedule=() ;;
  esac
  # The link target spends a second or two starting (the simulated instrument and the model's whole receive)
  # and the loader unpacks a whole image per input: they get the time the small readers, which stop finding
  # anything new within seconds, do not need.
  case $t in
    link) run=$((seconds * 3)) ;;
    loader) run=$((seconds * 2)) ;;
    hilevel|settings|host_midi|uri_list|info_plist|clipboard|prefs|png) run=$((seconds * 2 / 3)) ;;
    *) run=$((seconds * 4 / 5)) ;;
  esac
  echo "fuzz: $t for ${run}s"
  if ! "$build/fuzz_$t" "${schedule[@]}" -max_total_time="$run" -timeout=20 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "$corpus/$t" 2>"$build/fuzz_$t.log"; then
    tail -n 60 "$build/fuzz_$t.log"
    echo "fuzz: $t FAILED"
    return 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/fuzz_$t.log" | sed "s/^/fuzz: $t /"
}
jobs_at_once=$(nproc)
failed=0
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs_at_once)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
