#!/usr/bin/env bash
# Runs a command on an X server of its own, as a person runs it on a display: Xvfb picks a free display
# number itself and writes it once it takes connections (-displayfd), so no other server can race for the
# number; no TCP port. The server ends with the command.
#   run-on-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1024x768x24 2> /dev/null; }
xvfb=$XVFB_PID
trap 'kill "$xvfb" 2> /dev/null; wait "$xvfb" 2> /dev/null || true' EXIT
if ! read -r -t 120 -u "${XVFB[0]}" display; then
  echo "Xvfb reported no display within two minutes"
  exit 1
fi
DISPLAY=:$display "$@"
