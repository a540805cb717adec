#!/usr/bin/env bash
# The built plug-in in a real host: Ardour's headless session tool (ardour7-lua), on Ardour's own dummy
# backend (no audio server, so none shared with another test), makes a session with the plug-in on a MIDI
# track, plays and automates it, saves, and reopens the session in a new process (ZemraSession.lua says what
# each run checks). The plug-in talks to the simulated instrument, which logs every channel message, dump and
# dump request it hears.
#   ardour-session.sh PLUGIN.so
# Exit 77 (skipped) only where Ardour is not installed.
set -euo pipefail
plugin=$1
here=$(cd "$(dirname "$0")" && pwd)

lua=$(command -v ardour7-lua || true)
scanner=/usr/lib/ardour7/ardour-vst-scanner
if [[ -z $lua || ! -x $scanner ]]; then
  echo "SKIPPED: Ardour's ardour7-lua and ardour-vst-scanner are not installed (apt-get install ardour)"
  exit 77
fi
[[ -f $plugin ]] || { echo "no plug-in at $plugin"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zemra-ardour.XXXXXX")
finish() {
  # ZEMRA_ARDOUR_KEEP=DIR keeps the session, the logs and the instrument's logs for a look.
  if [[ -n ${ZEMRA_ARDOUR_KEEP:-} ]]; then cp -r "$work" "$ZEMRA_ARDOUR_KEEP"; fi
  rm -rf "$work"
}
trap finish EXIT
# Ardour's settings, plug-in cache and session, and the plug-in's preferences and instance lock, all in
# this test's own folders.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The bundle's folder, lib/vst, as a user adds it to Ardour's search path.
export LXVST_PATH
LXVST_PATH=$(cd "$(dirname "$plugin")/../../.." && pwd)
export ZEMRA_SIMULATOR=1
unset ZEMRA_TEST ZEMRA_TIME_SCALE DISPLAY
# A plug-in built with the sanitizers brings their runtime in when Ardour loads it (preloaded, it hangs
# Ardour's tools at their start). Ardour's own leaks are not the plug-in's.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The script that notes the host's sample time beside each event it passes to the plug-in, where Ardour
# looks for the user's scripts.
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
cp "$here/ZemraHostClock.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"

# Ardour finds a VST 2 plug-in once its scanner has indexed it, as its plug-in manager's scan does.
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$plugin"

status=0
for stage in play reopen reopen-chunk; do
  echo "== $stage"
  export ZEMRA_SIMULATOR_LOG=$work/instrument-$stage.log
  export ZEMRA_SIMULATOR_MEMORY=$work/memory-$stage.bin
  timeout 600 "$lua" "$here/ZemraSession.lua" "$stage" "$work/session" "$ZEMRA_SIMULATOR_LOG" \
    > "$work/$stage.out" 2>&1 || status=$?
  # The lines of Ardour's own Lua plug-ins say nothing about ours.
  grep -v -E '^(ACE|AVL|LTC|MIDI Note Mapper|SinGen|Voice/Level)' "$work/$stage.out" || true
  # The fresh instrument of a reopened session ends holding what the first one held when it was saved.
  if [[ $stage != play ]]; then
    if [[ ! -s $ZEMRA_SIMULATOR_MEMORY ]]; then
      echo "FAIL: the instrument of the $stage run left no memory image"
      status=1
    elif differing=$(cmp -l "$work/memory-play.bin" "$ZEMRA_SIMULATOR_MEMORY" | wc -l || true); ((differing != 0)); then
      echo "FAIL: after the $stage run $differing of the instrument's $(stat -c %s "$ZEMRA_SIMULATOR_MEMORY") bytes differ from the saved session's; the first (offset, saved, held, in octal):"
      cmp -l "$work/memory-play.bin" "$ZEMRA_SIMULATOR_MEMORY" | head -5 || true
      status=1
    else
      echo "the instrument holds the saved session's memory, byte for byte"
    fi
  fi
  if ((status != 0)); then
    echo "the $stage run failed (status $status); the instrument heard:"
    cat "$ZEMRA_SIMULATOR_LOG" 2>/dev/null || echo "(nothing)"
    exit 1
  fi
done
