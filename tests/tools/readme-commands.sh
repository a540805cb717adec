#!/usr/bin/env bash
# readme-commands.sh README SOURCE_DIR BUILD_DIR: every command line in the README's fenced code blocks
# still works as written, with the README's build/ standing for BUILD_DIR (CI tests in another tree).
#   cmake --build build --target T...   each target exists in BUILD_DIR
#   cmake --install build --prefix P    really installs, into a fresh folder, the editor and the plug-in
#   [VAR=V...] build/PROGRAM ARGS       the program exists and answers --help with exit 0; every build/
#                                       path among its arguments exists
#   ./scripts/NAME.sh                   the script exists and is executable (run.sh also answers --help)
# Any other line fails the test, so that no command goes unchecked.
set -u
readme=$1 src=$2 bin=$3
cd "$src" || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/zemra-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The programs run with folders of their own and no display: --help must not need one.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY

failures=0 checked=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Read without building: tests run side by side in this tree.
if [ -f "$bin/build.ninja" ]; then
  targets=$(ninja -C "$bin" -t targets all 2>/dev/null)
else
  targets=$(cmake --build "$bin" --target help 2>/dev/null)
fi

# The words of one command, quotes honoured, the README's build tree mapped to this one.
words_of() { printf '%s\n' "$1" | xargs printf '%s\n' 2>/dev/null; }
mapped() { case "$1" in build) echo "$bin" ;; build/*) echo "$bin/${1#build/}" ;; *) echo "$1" ;; esac; }

check_command() {
  local line=$1
  local -a w env=()
  mapfile -t w < <(words_of "$line")
  [ ${#w[@]} -gt 0 ] || { fail "cannot read the words of: $line"; return; }
  while [ ${#w[@]} -gt 0 ] && [[ ${w[0]} =~ ^[A-Z_][A-Z0-9_]*= ]]; do env+=("${w[0]}"); w=("${w[@]:1}"); done
  checked=$((checked + 1))
  case "${w[0]}" in
    cmake)
      if [ "${w[1]:-}" = --build ] && [ "${w[2]:-}" = build ]; then
        local i
        for ((i = 3; i < ${#w[@]}; i++)); do
          [ "${w[i]}" = --target ] && continue
          grep -qE "(^|[ ./])${w[i]}(:| |$)" <<<"$targets" || fail "no target ${w[i]} in $bin (from: $line)"
        done
      elif [ "${w[1]:-}" = --install ] && [ "${w[2]:-}" = build ] && [ "${w[3]:-}" = --prefix ]; then
        local prefix=$work/prefix
        if ! cmake --install "$bin" --prefix "$prefix" >"$work/install.log" 2>&1; then
          fail "$line:"; tail -5 "$work/install.log"
        fi
        for f in "bin/zemra-editor" "lib/vst/Zemra Plug-In Editor.vst/Contents/x86_64-linux/Zemra Plug-In Editor.so"; do
          [ -f "$prefix/$f" ] || fail "$line installs no $f"
        done
      else
        fail "a cmake command this test does not know: $line"
      fi ;;
    build/*)
      local program
      program=$(mapped "${w[0]}")
      if [ ! -x "$program" ]; then
        fail "no program $program (from: $line)"
        return
      fi
      local a
      for a in "${w[@]:1}"; do
        [[ $a == build/* ]] && { [ -e "$(mapped "$a")" ] || fail "no $(mapped "$a") (from: $line)"; }
      done
      local out rc
      out=$(env "${env[@]}" timeout 120 "$program" --help 2>&1 </dev/null)
      rc=$?
      if [ $rc -ne 0 ] || [ -z "$out" ]; then fail "$program --help ended with $rc (from: $line):"; echo "$out"; fi ;;
    ./scripts/*)
      [ -x "${w[0]}" ] || fail "no executable ${w[0]}"
      if [ "${w[0]}" = ./scripts/run.sh ]; then
        "${w[0]}" --help </dev/null | grep -q '^usage: ' || fail "${w[0]} --help gives no usage"
      fi ;;
    *) fail "a line this test does not know how to check: $line" ;;
  esac
}

inblock=0
while IFS= read -r raw; do
  if [[ $raw =~ ^[[:space:]]*\`\`\` ]]; then inblock=$((1 - inblock)); continue; fi
  [ $inblock -eq 1 ] || continue
  line=$(sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' <<<"$raw")
  [[ -z $line || $line == \#* ]] && continue
  # A line of several commands: each is checked.
  while [[ $line == *"&&"* ]]; do
    check_command "$(sed 's/[[:space:]]*$//' <<<"${line%%&&*}")"
    line=$(sed 's/^[[:space:]]*//' <<<"${line#*&&}")
  done
  check_command "$line"
done <"$readme"
[ $inblock -eq 0 ] || fail "a code block in $readme is not closed"
[ $checked -gt 0 ] || fail "no command found in the code blocks of $readme"
echo "$checked commands checked, $failures failed"
[ $failures -eq 0 ]
