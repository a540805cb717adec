#!/bin/sh
# escaped-name.sh EXPECT-EXIT PROGRAM: the program, asked to write to a name holding a newline, a tab, a byte
# that is not UTF-8 and a backslash, names it in its refusal quoted, with each of those escaped.
name=$(printf '/nonexistent\n\tfolder/\377\\i')
exec "$1" 1 '^zemra-sim: cannot write “/nonexistent\\n\\tfolder/\\xff\\\\i”: No such file or directory$' "$2" --image "$name"
