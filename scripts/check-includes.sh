#!/usr/bin/env bash
# Fails on an #include that goes up: a folder includes only folders below it (or itself), so that every
# layer can be read, built and tested on what lies beneath it. Usage: scripts/check-includes.sh [ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# From the bottom up; folders on one line stand side by side.
layers=(
  "style"
  "compat"
  "framework Source/Common/FontManager"
  "platform"
  "remote"
  "model"
  "highlevel"
  "persist"
  "synth"
  "Source/Common/Controls"
  "Source/Common/Layers"
  "plugin"
  "standalone"
  "resources"
  "sim"
  "tools"
  "tests"
  "bench"
)
table=""
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do table+="$folder $i"$'\n'; done
done

# Every quoted include of every source file in the layered folders, as "file:line:path".
mapfile -t folders < <(printf '%s' "$table" | awk '{print $1}')
present=()
for f in "${folders[@]}"; do [ -d "$f" ] && present+=("$f"); done
[ ${#present[@]} -gt 0 ] || { echo "check-includes: no source folders under $(pwd)" >&2; exit 2; }

grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inc' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${present[@]}" |
  awk -v table="$table" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) if (rows[i] != "") { split(rows[i], f, " "); level[f[1]] = f[2] }
    }
    # The folder a path belongs to: the longest listed folder it starts with.
    function folderOf(path,   best, name) {
      best = ""
      for (name in level)
        if ((path == name || index(path, name "/") == 1) && length(name) > length(best)) best = name
      return best
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
      target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
      from = folderOf(file); to = folderOf(target)
      # Paths of no listed folder are relative to the including file, or generated: its own folder.
      if (to == "" || from == "") next
      if (level[to] > level[from]) {
        printf "%s:%s: includes \"%s\": %s/ stands above %s/\n", file, line, target, to, from
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "check-includes: a folder includes only folders below it (see the order in this script)" >&2; exit 1; }
echo "check-includes: every include goes down or stays in its folder"
