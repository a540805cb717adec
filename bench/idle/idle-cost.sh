#!/usr/bin/env bash
# What an idle editor costs: the standalone editor and zemra-vsthost with the plug-in's editor open, each
# on a private Xvfb display with the simulated instrument, left alone for SECONDS_IDLE seconds (default 60). For each
# process: the share of one core it used (user + system time of all its threads over the wall time) and its
# wake-ups a second (voluntary context switches of all its threads, from /proc: each is a sleep that ended;
# preemptions by other work on the core are not counted), and its resident memory at the end (MB). Each
# program runs pinned to one core of its own (taskset), RUNS times (default 3); min / median / max are printed.
#
#   bench/idle/idle-cost.sh BUILD [BASELINE_BUILD...]
#
# With baseline builds (other trees' Release builds, e.g. of main and of an older commit), their programs run
# in the same rounds, side by side on other cores (wrapping round the machine's), and each figure is also given
# as a ratio to each baseline's. SECONDS_IDLE, RUNS, SETTLE (seconds after the editors connected) and
# FIRST_CORE change the defaults.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
bases=()
for b in "$@"; do bases+=("$(cd "$b" && pwd)"); done
seconds=${SECONDS_IDLE:-60}
runs=${RUNS:-3}
settle=${SETTLE:-10}
first_core=${FIRST_CORE:-2}
work=$(mktemp -d /tmp/zemra-idle-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

plugin_of() { echo "$1/lib/vst/Zemra Plug-In Editor.vst/Contents/x86_64-linux/Zemra Plug-In Editor.so"; }

# CPU ticks (utime + stime) and context switches of all threads of a process.
sample() {
  local pid=$1 ticks=0 switches=0 t
  for t in /proc/"$pid"/task/*; do
    [ -r "$t/stat" ] || continue
    ticks=$((ticks + $(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)))
    switches=$((switches + $(awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}' "$t/status" 2>/dev/null \
      || echo 0)))
  done
  echo "$ticks $switches"
}

# Starts one program under its own folders and display; prints its pid.
start() {
  local name=$1 tree=$2 core=$3 display=$4
  local dir="$work/$name-$RANDOM"
  mkdir -p "$dir"/{config,data,run}
  chmod 700 "$dir/run"
  local env=(env DISPLAY=":$display" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
             XDG_RUNTIME_DIR="$dir/run" ZEMRA_SIMULATOR=1)
  case $name in
    editor*) "${env[@]}" taskset -c "$core" "$tree/bin/zemra-editor" --simulator --png "$dir/editor.png" \
               >"$dir/log" 2>&1 & ;;
    vsthost*) "${env[@]}" taskset -c "$core" "$tree/tools/zemra-vsthost" "$(plugin_of "$tree")" 0 >"$dir/log" 2>&1 & ;;
  esac
  echo $!
}

# Xvfb picks a free display number itself and writes it once it takes connections (-displayfd).
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
pids+=("$XVFB_PID")
read -r -t 120 -u "${XVFB[0]}" display || { echo "Xvfb reported no display within two minutes" >&2; exit 1; }

hz=$(getconf CLK_TCK)
cores=$(nproc)
declare -A results dirs
programs=(editor vsthost)
trees=(work)
dirs[work]=$build
for i in "${!bases[@]}"; do
  trees+=("base$((i + 1))")
  dirs[base$((i + 1))]=${bases[$i]}
done
for round in $(seq "$runs"); do
  declare -A running=()
  touch "$work/round"
  core=$first_core
  for program in "${programs[@]}"; do
    for tree in "${trees[@]}"; do
      running[$program-$tree]=$(start "$program" "${dirs[$tree]}" "$((core % cores))" "$display")
      pids+=("${running[$program-$tree]}")
      core=$((core + 1))
    done
  done
  # The editors save their window once connected (the whole memory received); the plug-ins in the hosts
  # connect alongside. Then a settle, and the measure.
  for _ in $(seq 3000); do
    [ "$(find "$work" -name editor.png -newer "$work/round" 2>/dev/null | wc -l)" -ge "${#trees[@]}" ] && break
    sleep 0.1
  done
  sleep "$settle"
  declare -A before=()
  for key in "${!running[@]}"; do before[$key]=$(sample "${running[$key]}"); done
  sleep "$seconds"
  for key in "${!running[@]}"; do
    read -r t0 s0 <<<"${before[$key]}"
    read -r t1 s1 <<<"$(sample "${running[$key]}")"
    cpu=$(awk -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * t / hz / s}')
    wake=$(awk -v n=$((s1 - s0)) -v s="$seconds" 'BEGIN {printf "%.1f", n / s}')
    rss=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' /proc/"${running[$key]}"/status 2>/dev/null || echo 0)
    results[$key]="${results[$key]:-} $cpu/$wake/$rss"
    kill "${running[$key]}" 2>/dev/null || true
  done
  wait "${running[@]}" 2>/dev/null || true
done

# min / median / max of one column of a list of cpu/wake/rss triples.
stats() {
  tr ' ' '\n' <<<"$1" | grep . | cut -d/ -f"$2" | sort -g |
    awk '{v[NR] = $1} END {printf "%s %s %s", v[1], v[int((NR + 1) / 2)], v[NR]}'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $cores cores"
printf '%-8s %-6s %-26s %-26s %-26s\n' program tree "CPU % (min med max)" "wake-ups/s (min med max)" "RSS MB (min med max)"
for program in "${programs[@]}"; do
  for tree in "${trees[@]}"; do
    key=$program-$tree
    printf '%-8s %-6s %-26s %-26s %-26s\n' "$program" "$tree" "$(stats "${results[$key]}" 1)" \
      "$(stats "${results[$key]}" 2)" "$(stats "${results[$key]}" 3)"
  done
  for tree in "${trees[@]:1}"; do
    ratios=""
    for column in 1 2 3; do
      read -r _ w _ <<<"$(stats "${results[$program-work]}" "$column")"
      read -r _ b _ <<<"$(stats "${results[$program-$tree]}" "$column")"
      ratios+="$(awk -v w="$w" -v b="$b" 'BEGIN {printf "%.3f", (b > 0 ? w / b : 0)}') "
    done
    read -r rc rw rr <<<"$ratios"
    echo "$program ratio of medians, work / $tree: CPU $rc, wake-ups $rw, RSS $rr"
  done
done
