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
loc=$work/loc
mkdir -p "$loc"
"$bin/imscat" gen --location "$loc" "$fixtures/TERMPSB.psb" "$fixtures/TERMMFS.mfs" >"$work/out" 2>&1 ||
  { cat "$work/out"; fail "the formats and the PSB were not generated"; }
"$bin/imscat" extract-transactions "$fixtures/STAGE1.asm" "$work/transactions.txt" >"$work/out" 2>&1 &&
  "$bin/imscat" import-transactions --location "$loc" "$work/transactions.txt" >"$work/out" 2>&1 ||
  { cat "$work/out"; fail "the transactions were not imported"; }
cp "$fixtures/TERMMFS.mfs" "$programs/TERMX.so" "$programs/TERMA.so" "$programs/TERMB.so" "$loc/"
export IMSLIB=$loc IMSDAT=$loc
"$bin/imsterm" --quiet "$fixtures/terminal.session" >"$work/out" 2>&1 || { cat "$work/out"; fail "the session did not replay"; }
echo "ok"
