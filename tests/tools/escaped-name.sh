#!/bin/sh
# escaped-name.sh EXPECT-EXIT KIND PROGRAM: the program, given a name holding a newline, a tab, a byte that is
# not UTF-8 and a backslash, names it in its refusal quoted, with each of those escaped, on one line.
#   image   zemra-sim asked to write its image there
#   option  any program given it as an option it does not know
#   plugin  zemra-vsthost asked to load it as its plug-in
name=$(printf '/nonexistent\n\tfolder/\377\\i')
shown='“/nonexistent\\n\\tfolder/\\xff\\\\i”'
tool=$(basename "$3")
case "$2" in
  image) exec "$1" 1 "^zemra-sim: cannot write $shown: No such file or directory\$" "$3" --image "$name" ;;
  option) exec "$1" 2 "^$tool: unknown option “-${shown#“}\$" "$3" "-$name" ;;
  plugin) exec "$1" 1 "^zemra-vsthost: cannot load the plug-in $shown: [^/]*\$" "$3" "$name" ;;
esac
echo "escaped-name.sh: unknown kind $2" >&2
exit 2
