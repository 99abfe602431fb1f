#!/bin/bash
# program_conventions.sh - every shipped program against the command-line convention, run as
# a person types it: --help and --version on standard output with exit 0; an unknown option,
# long or short, is named on standard error with exit 2 and nothing on standard output; then a
# table of cases per program: --opt=value, --, '-' for standard input or output, and errors
# that go to standard error only.
#
#   program_conventions.sh BINDIR SAMPLES PROGRAM...
# SPDX-License-Identifier: Apache-2.0
bin=$1 samples=$2
shift 2
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run PROGRAM ARGS...: $rc, $work/out, $work/err; standard input from $stdin (default none).
run() {
  local program=$1
  shift
  "$bin/$program" "$@" <"${stdin:-/dev/null}" >"$work/out" 2>"$work/err"
  rc=$?
}

export QT_QPA_PLATFORM=offscreen
for program in "$@"; do
  run "$program" --help
  [ $rc -eq 0 ] && grep -q "usage" "$work/out" && [ ! -s "$work/err" ] ||
    fail "$program --help: exit $rc, want 0 with the usage on standard output only"
  run "$program" --version
  [ $rc -eq 0 ] && grep -qx "$program (imside) [0-9.]*" "$work/out" && [ ! -s "$work/err" ] ||
    fail "$program --version: exit $rc, $(head -c 200 "$work/out")"
  for option in --no-such-option -Z --no-such=value --help=yes; do
    run "$program" "$option"
    name=${option%%=*}
    [ $rc -eq 2 ] && [ ! -s "$work/out" ] && grep -q -- "'$name'" "$work/err" ||
      fail "$program $option: exit $rc, want 2 and '$name' named on standard error; err: $(head -c 200 "$work/err")"
  done
done

# A location with the samples' DBDs and PSBs, one transaction and a trace file.
loc=$work/loc
mkdir -p "$loc"
"$bin/imscat" gen --location "$loc" "$samples"/ims/CYCLEDB.dbd "$samples"/ims/CYSVCPSB.psb >/dev/null || exit 2
"$bin/imscat" extract-transactions "$samples/ims/STAGE1.asm" "$work/trans.dat" >/dev/null || exit 2
printf 'CALL GU   CUSTOMER\nCALL GN   BIKE\n' >"$loc/trace.txt"
: >"$work/empty.script"
export IMSDAT=$loc
unset IMSLIB
cd "$work" || exit 2

# PROGRAM | ARGUMENTS (as typed in a shell) | STANDARD INPUT | EXIT | STANDARD OUTPUT (grep -E;
# '' for empty) | STANDARD ERROR (grep -E; '' for empty)
while IFS='|' read -r program args input want out err; do
  [ -z "$program" ] && continue
  case $program in \#*) continue ;; esac
  eval "set -- $args"
  stdin=$input run "$program" "$@"
  what="$program $args"
  [ "$rc" -eq "$want" ] || fail "$what: exit $rc, want $want; err: $(head -c 300 "$work/err")"
  if [ -z "$out" ]; then [ ! -s "$work/out" ] || fail "$what: standard output is not empty: $(head -c 300 "$work/out")"
  else grep -Eq -- "$out" "$work/out" || fail "$what: standard output lacks /$out/: $(head -c 300 "$work/out")"; fi
  if [ -z "$err" ]; then [ ! -s "$work/err" ] || fail "$what: standard error is not empty: $(head -c 300 "$work/err")"
  else grep -Eq -- "$err" "$work/err" || fail "$what: standard error lacks /$err/: $(head -c 300 "$work/err")"; fi
done <<EOF
# --opt=value and -- where the program has options and operands
imscat|list --location=$loc dbdgens --format=csv||0|^CYCLEDB,|
imscat|gen --location $loc -weird.dbd||2||unknown option '-weird.dbd' \(a file of that name: put -- before it\)
imscat|show --location $loc -- dbd CYCLEDB||0|CYCLEDB|
imscat|list --location|| 2||--location' needs a value
imscat|list --location $loc --format=csv=x dbdgens||2||--format must be
TRACELST|--output=$work/listing.txt -- trace.txt 'WIDTH(80)'||0||
TRACELST|trace.txt --output=- 'WIDTH(80)' NOFF||0|CALL GU   CUSTOMER|
imsrun|--psb=CYSVCPSB --mode=MPP -- nosuchprogram.so||8||cannot be read
imside|--script=-|$work/empty.script|0||
ZEROLOAD|--replace=yes CYCLEDB||2||'--replace' takes no value
IMSUTILCMD|--replace -- ZEROLOAD CYCLEDB||0|zero-loaded|
# '-' for standard input or output where a file is named
imscat|gen --location $loc -|$samples/ims/STOCKDB.dbd|0|generated DBD STOCKDB|
imscat|extract-transactions - -|$samples/ims/STAGE1.asm|0|^[A-Z]|transaction
imscat|import-transactions --location $loc -|$work/trans.dat|0|transaction file: -$|
imscat|export-transactions --location $loc -||0|^[A-Z]|exported
TRACELST|-|$loc/trace.txt|0|CALL GN   BIKE|
IMSUTILCMD|UNLOAD CYCLEDB -||0|^IMSUNLOAD DBD=CYCLEDB|
IMSUTILCMD|LOAD CYCLEDB - REPLACE|$samples/data/CYCLEDB.unl|0|loaded from -|
# errors go to standard error, and nothing but the report to standard output
DBDMAP|NOSUCHDB||8||NOSUCHDB is not generated
DBDMAP|'WIDTH(x)'||2||invalid word
PSBVERIFY|NOSUCHPS||8||NOSUCHPS is not generated
ZEROLOAD|NOSUCHDB||8||NOSUCHDB
IMSUTILCMD|PRINT NOSUCHDB||8||NOSUCHDB
IMSUTILCMD|FROB||2||unknown command
zqimsw|NOSUCH||8||unknown IMS program
zqims|||2||the IMS program is missing
RTPROBE|EXTRA||2||unknown word 'EXTRA'
TRACELST|nosuch.trace||8||cannot be read
imsrun|--psb CYSVCPSB||2||program is missing
imsrun|--psb CYSVCPSB $work/nosuch.so||8||cannot be read
imscat|show --location $loc dbd NOSUCHDB||8||NOSUCHDB
imside|--script $work/nosuch.script||2||cannot read the script
imside|--script||2||'--script' needs a value
IMSUTIL|WORD||2||unknown word 'WORD'
# a program's own words are its own: zqimsw hands --help on
zqimsw|TRACELST --help||0|usage: TRACELST|
EOF
[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every program keeps the command-line convention"
