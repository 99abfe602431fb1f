#!/bin/sh
# Writes the transcripts of the named scripts (default: all) as their expected files:
#   tests/commands/update.sh [build-dir] [name ...]
# SPDX-License-Identifier: Apache-2.0
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
[ $# -gt 0 ] && shift
names=$*
[ -z "$names" ] && names=$(cd "$here/scripts" && ls *.script | sed 's/\.script$//')
for n in $names; do
  cmake -DIMSIDE="$build/bin/imside" -DIMSCAT="$build/bin/imscat" -DSCRIPT="$here/scripts/$n.script" \
        -DEXPECTED="$here/scripts/$n.expected" -DFIXTURES="$here/fixtures" -DUPDATE=ON -P "$here/RunScript.cmake"
done
