#!/usr/bin/env bash
# Builds a location of the terminal tests' formats, PSB and transactions, with the C programs
# TERMX, TERMA and TERMB, and replays terminal.session: MOD names, LPAGE COND=, an express
# message before an abend, immediate and deferred conversational switches.
# SPDX-License-Identifier: Apache-2.0
set -u
bin=$1 fixtures=$2 programs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/terminal_location.sh"
terminal_location "$bin" "$fixtures" "$programs" "$work/loc" TERMPSB.psb TERMMFS.mfs TERMX TERMA TERMB
"$bin/imsterm" --quiet "$fixtures/terminal.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the session did not replay"; }
echo "ok"
