#!/usr/bin/env bash
# Builds the phone-book location afresh, replays its recorded session with imsterm, then
# checks that a failed expectation names the script line, the screen and the field, and that
# bad input leaves the format on the screen.
# SPDX-License-Identifier: Apache-2.0
set -u
bin=$1 samples=$2 cobc=$3
if [ -z "$cobc" ]; then
  echo "cobc (GnuCOBOL) not found: the phone book's COBOL program cannot be built; skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
loc=$work/phonebook
cmake -DIMSCAT="$bin/imscat" -DIMSUTILCMD="$bin/IMSUTILCMD" -DCOBC="$cobc" -DOUT="$loc" \
  -P "$samples/make_phonebook.cmake" || exit 1
export IMSLIB=$loc IMSDAT=$loc
fail() { echo "FAIL: $*"; exit 1; }

"$bin/imsterm" --quiet "$samples/phonebook.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the session did not replay"; }

# A wrong expectation: exit 1, the line, the screen and the field named, the screen printed.
cat >"$work/wrong.session" <<'S'
/FORMAT PHONEO
type CMD DIS
type LAST NOBODY
press ENTER
expect MSG ENTRY WAS DISPLAYED
S
"$bin/imsterm" --quiet "$work/wrong.session" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "a failed expectation must exit 1"
grep -q "wrong.session:5: field MSG on screen PHONEO holds 'NO ENTRY FOR THIS NAME', expected 'ENTRY WAS DISPLAYED'" \
  "$work/err" || { cat "$work/err"; fail "the failure does not name line, screen and field"; }
grep -q "NO ENTRY FOR THIS NAME" "$work/out" || fail "the screen is not shown with the failure"

# A MOD that is not generated, an MPP that abends: IMS's message, the format kept.
cat >"$work/bad.session" <<'S'
/FORMAT PHONEO
/FORMAT NOSUCH
expect-message DFS057I REQUESTED BLOCK NOT AVAILABLE: NOSUCH
expect-screen PHONE BOOK
type CMD ADD
type LAST ABEND
press ENTER
expect-message DFS555I TRAN PHONE ABEND
expect-screen PHONE BOOK
expect CMD ADD
S
echo "save-svg $work/screen.svg" >>"$work/bad.session"
printf 'this is no program' >"$loc/PHONE.so"
"$bin/imsterm" --quiet "$work/bad.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "bad input was not answered as IMS answers it"; }
grep -q '>PHONE BOOK</text>' "$work/screen.svg" && grep -q 'DFS555I' "$work/screen.svg" ||
  fail "save-svg did not write the screen with its message"
echo "ok"
