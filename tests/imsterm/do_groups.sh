#!/usr/bin/env bash
# A format whose DFLDs are a DO group on the terminal: each pass drawn where the generator
# places it, typed into by its numbered names, edited through the MID's and the MOD's DO
# groups of MFLDs by the C program TERMR (repeat/order.session).
# SPDX-License-Identifier: Apache-2.0
set -u
bin=$1 fixtures=$2 programs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/terminal_location.sh"
terminal_location "$bin" "$fixtures" "$programs" "$work/loc" ORDPSB.psb ORDMFS.mfs TERMR
# DO 3,2: the passes on lines 3, 5 and 7 of the screen, the picture's rows after its frame.
printf '/FORMAT ORDO\nshow\n' >"$work/show.session"
"$bin/imsterm" --quiet "$work/show.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the format was not shown"; }
rows=$(awk '/^\|/ { n++; if (index($0, "ITEM:")) printf "%d ", n }' "$work/out")
[ "$rows" = "3 5 7 " ] || { cat "$work/out"; fail "the passes are on rows '$rows', not 3 5 7"; }
"$bin/imsterm" --quiet "$fixtures/order.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the session did not replay"; }
echo "ok"
