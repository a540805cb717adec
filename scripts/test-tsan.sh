#!/usr/bin/env bash
# Builds the threaded test binaries (MIDI system, ports and dispatch, link and sessions, simulated instrument,
# sections over the link, the synth model's receive handlers against the pages' and the main thread's reads
# and the host's audio thread around a connection, audio devices, the standalone editor's engine, MIDI manager
# and settings, the standalone editor itself over the whole plug-in, and the built plug-in in a host that calls
# it from its GUI and audio threads at once) with ThreadSanitizer and runs each of their tests once. Any race
# report fails its test (a program a test starts ends with the sanitizer's status).
# Usage: scripts/test-tsan.sh [build|run]   (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
build=${ZEMRA_TSAN_BUILD:-build-tsan}
targets=(compat_midi_tests platform_tests remote_tests sim_tests model_sections_tests synth_threads_tests
         compat_audio_tests standalone_engine_tests standalone_midi_tests standalone_settings_tests standalone_tests
         plugin_host_tests)
# Warnings are the other build's gate: GCC 12 warns wrongly on some inlined copies at this build's settings.
# Line tables only, -O1 and unity batches, as in scripts/test.sh: -O1 compiles the libraries in about 15 % less
# time than -O2, and the tests take no longer to run.
if [ "$what" != run ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DZEMRA_TSAN=ON -DZEMRA_BENCH=OFF -DZEMRA_WERROR=OFF -DZEMRA_UNITY_TESTS=ON -DZEMRA_UNITY_LIBS=ON
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
fi
[ "$what" != build ] || exit 0
# Only those binaries are built; the others stand in CTest's list as "<name>_NOT_BUILT".
# The plug-in tests run by hand on an Xvfb of their own need a binary this build does not make.
# Without address randomisation: the sanitizer's shadow memory does not fit beside the widest layouts.
# Two at a time a core: on two cores one a core left a quarter of them idle (the tests wait on the simulated
# instrument and their programs), two took the run from 466 s to 328 s.
setarch "$(uname -m)" -R ctest --test-dir "$build" -j "$(($(nproc) * 2))" --output-on-failure --timeout 600 -E '_NOT_BUILT$|^tool_|^FormGallerySavesAPicture$|^PageGallerySavesAPicture$|^include_direction$|^PluginTestsRunByHandOnADisplayKeepTheirScriptedDialogs$'
