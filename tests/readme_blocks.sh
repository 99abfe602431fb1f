#!/bin/bash
# readme_blocks.sh - every command block of a README (a ``` block without a language, or sh,
# bash, shell) is one that bash takes as written: a person copies these lines into a shell.
# Given the build tree, each block is also run, in order, as a person runs it at the top of a
# fresh clone after `make demo`: in a scratch directory holding the sources' samples, the
# build's programs and a copy of its demo location, each block in a shell of its own that
# stops at the first command that fails. A block after the line
# "<!-- not run by the README test: REASON -->" (it builds, installs or opens a window) is
# only read.
#
#   readme_blocks.sh README.md [BUILD]
# SPDX-License-Identifier: Apache-2.0
readme=$1 build=$2
dir=$(mktemp -d) || exit 2
clone=$dir/clone
trap '[ -n "$KEEP" ] || { chmod -R u+w "$dir" 2>/dev/null; rm -rf "$dir"; }' EXIT
awk -v dir="$dir" '
  /^<!-- not run by the README test/ { skip = 1; next }
  /^```/ {
    if (inside) { inside = 0; close(out); next }
    lang = substr($0, 4)
    inside = 1; n++
    kind = lang == "" || lang == "sh" || lang == "bash" || lang == "shell" ? (skip ? "read" : "sh") : "other"
    skip = 0
    out = sprintf("%s/%03d.%s", dir, n, kind)
    print "# README.md line " NR + 1 > out
    next
  }
  inside { print > out }
  !inside && NF { skip = skip && /^<!--/ }
' "$readme"
status=0
where() { head -1 "$1" | sed 's/# README.md //'; }
for block in "$dir"/*.sh "$dir"/*.read; do
  [ -e "$block" ] || continue
  if ! bash -n "$block" 2>"$dir/error"; then
    echo "$readme: the block that starts at $(where "$block") is not one a shell takes:"
    cat "$dir/error"
    status=1
  fi
done
[ -n "$build" ] && [ $status -eq 0 ] || exit $status

# The clone after `make demo`: the samples, the build's programs, a copy of the demo location
# (the blocks change it), and a home of its own.
build=$(cd "$build" && pwd) || exit 2
mkdir -p "$clone/build" "$dir/home"
ln -s "$(cd "$(dirname "$readme")" && pwd)/samples" "$clone/samples"
for part in bin lib man; do [ -e "$build/$part" ] && ln -s "$build/$part" "$clone/build/$part"; done
cp -a "$build/demo" "$clone/build/demo" && chmod -R u+w "$clone/build/demo" || exit 2
chmod -R a-w "$clone/build/demo/location2"
mkdir -p "$clone/build/screenshots"
for block in "$dir"/*.sh; do
  [ -e "$block" ] || continue
  if ! (cd "$clone" && env -u IMSDAT -u IMSLIB -u IMSLOG -u DISPLAY -u WAYLAND_DISPLAY HOME="$dir/home" \
          XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/home/.local/state" \
          bash -e -o pipefail "$block") >"$dir/out" 2>&1; then
    echo "$readme: the block that starts at $(where "$block") fails as written:"
    sed 's/^/  /' "$dir/out" | tail -20
    status=1
  fi
done
[ $status -eq 0 ] && echo "$readme: every command block runs as written"
exit $status
