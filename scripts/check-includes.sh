#!/usr/bin/env bash
# Fails on an #include that goes up: a folder includes only folders below it (or itself), so that every
# layer can be read, built and tested on what lies beneath it. Inside the pages folder it fails as well on an
# include into a room the including room does not build on, and on a source file outside the rooms.
# Usage: scripts/check-includes.sh [ROOT]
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
# The pages folder's rooms and the rooms each may include besides itself ("*": all of them). The pages
# (program, combimulti, global), the browsers and the dialogs build on the framework and the graphs and meet
# one another only through main/, which puts them together into the main window.
pages=Source/Common/Layers
rooms=(
  "forms:"
  "framework:"
  "graphs:framework"
  "program:framework graphs main"
  "combimulti:framework graphs main"
  "global:framework graphs main"
  "browsers:framework graphs main"
  "dialogs:framework graphs main"
  "main:*"
)
# Includes across rooms that are the design, each with its reason.
exceptions=(
  # The forms manager hands the framework the makers of the graph managers its forms name, before any form is
  # built: the one place the framework learns what graphs there are.
  "$pages/framework/UIFormManager.cpp $pages/graphs/GraphManagerMakers.h"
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

roomTable=$(printf '%s\n' "${rooms[@]}")
exceptionTable=$(printf '%s\n' "${exceptions[@]}")
sources=(--include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' --include='*.inc')

# Every source of the pages folder stands in a room the check knows.
outside=0
if [ -d "$pages" ]; then
  known=" $(printf '%s\n' "${rooms[@]}" | cut -d: -f1 | tr '\n' ' ')"
  while IFS= read -r f; do
    rest=${f#"$pages"/}
    case "$rest" in
      */*) [[ "$known" == *" ${rest%%/*} "* ]] && continue
           echo "$f: in $pages/${rest%%/*}/, a room this script does not know" ;;
      *) echo "$f: in $pages/ outside its rooms" ;;
    esac
    outside=1
  done < <(find "$pages" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sort)
fi

grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${present[@]}" |
  awk -v table="$table" -v pages="$pages" -v roomTable="$roomTable" -v exceptionTable="$exceptionTable" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; ++i) if (rows[i] != "") { split(rows[i], f, " "); level[f[1]] = f[2] }
      n = split(roomTable, rows, "\n")
      for (i = 1; i <= n; ++i) {
        if (rows[i] == "") continue
        split(rows[i], f, ":"); m = split(f[2], uses, " ")
        for (j = 1; j <= m; ++j) may[f[1], uses[j]] = 1
      }
      n = split(exceptionTable, rows, "\n")
      for (i = 1; i <= n; ++i) if (rows[i] != "") { split(rows[i], f, " "); excepted[f[1], f[2]] = 1 }
    }
    # The room of a path in the pages folder, "" for any other path.
    function roomOf(path,   rest) {
      if (index(path, pages "/") != 1) return ""
      rest = substr(path, length(pages) + 2)
      return index(rest, "/") ? substr(rest, 1, index(rest, "/") - 1) : ""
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
      fromRoom = roomOf(file); toRoom = roomOf(target)
      if (fromRoom != "" && toRoom != "" && fromRoom != toRoom && !may[fromRoom, "*"] && !may[fromRoom, toRoom] &&
          !excepted[file, target]) {
        printf "%s:%s: includes \"%s\": %s/ does not build on the room %s/\n", file, line, target, fromRoom, toRoom
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "check-includes: a folder includes only folders below it, a room of $pages only the rooms it" \
              "builds on (see the order and the rooms in this script)" >&2; exit 1; }
[ "$outside" -eq 0 ] || { echo "check-includes: every source of $pages stands in one of its rooms" >&2; exit 1; }
echo "check-includes: every include goes down or stays in its folder, and in the pages folder's rooms"
