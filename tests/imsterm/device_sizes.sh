#!/usr/bin/env bash
# A 3270-An format on the terminal takes its screen size from the location's stage 1 deck,
# else from --device-sizes, else 24x80; a wrong --device-sizes is refused.
# SPDX-License-Identifier: Apache-2.0
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
loc=$work/loc
mkdir "$loc"
cat >"$loc/WIDE.mfs" <<'S'
WIDEF    FMT
         DEV   TYPE=3270-A3
         DIV   TYPE=INOUT
         DPAGE
         DFLD  'WIDE SCREEN',POS=(1,2)
NAME     DFLD  POS=(2,2),LTH=8
         FMTEND
WIDEO    MSG   TYPE=OUTPUT,SOR=(WIDEF,IGNORE)
         SEG
         MFLD  NAME,LTH=8
         MSGEND
         END
S
"$bin/imscat" gen --location "$loc" "$loc/WIDE.mfs" >/dev/null || fail "the format does not generate"
export IMSLIB=$loc IMSDAT=$loc
printf '/FORMAT WIDEO\nshow\n' >"$work/show.session"
# The screen's lines: the picture's rows between its frame lines.
size() { "$bin/imsterm" --quiet "$@" "$work/show.session" 2>&1 | awk '/WIDE SCREEN/ { w = length($0) } { n++ } END { print n " " w }'; }
plain=$(size)
set=$(size --device-sizes 3270-A3=27x132)
[ "$plain" != "$set" ] || fail "--device-sizes did not change the screen ($plain)"
"$bin/imsterm" --quiet --device-sizes 3270-A3=27x132 "$work/show.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the set size does not show"; }
[ "$(grep -c '' "$work/out")" -ge 27 ] || { cat "$work/out"; fail "a 27-line screen is not shown"; }
echo " TYPE UNITYPE=SLUTYPE2,TYPE=3270-A3,SIZE=(43,80)" >"$loc/SYSDEF.s1"
deck=$(size --device-sizes 3270-A3=27x132)
[ "$deck" = "$(size)" ] || fail "the deck's size must come before the setting's ($deck)"
"$bin/imsterm" --device-sizes 3270-A3=27 "$work/show.session" >"$work/out" 2>&1
[ $? -eq 2 ] || fail "a wrong --device-sizes must exit 2"
grep -q -- "--device-sizes: '3270-A3=27' is not 3270-An=LINESxCOLUMNS" "$work/out" || { cat "$work/out"; fail "no reason given"; }
echo "ok"
