#!/bin/sh
# readme_blocks.sh - every command block of a README (a ``` block without a language, or sh,
# bash, shell) is one that bash takes as written: a person copies these lines into a shell.
readme=$1
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
awk -v dir="$dir" '
  /^```/ {
    if (inside) { inside = 0; close(out); next }
    lang = substr($0, 4)
    inside = 1; n++
    out = dir "/" n "." (lang == "" || lang == "sh" || lang == "bash" || lang == "shell" ? "sh" : "skip")
    print "# README.md line " NR + 1 > out
    next
  }
  inside { print > out }
' "$readme"
status=0
for block in "$dir"/*.sh; do
  [ -e "$block" ] || continue
  if ! bash -n "$block" 2>"$dir/error"; then
    echo "$readme: the block that starts at $(head -1 "$block" | sed 's/# README.md //') is not one a shell takes:"
    cat "$dir/error"
    status=1
  fi
done
exit $status
