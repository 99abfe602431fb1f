# terminal_location.sh - sourced by the terminal tests: the location of a fixture folder's PSB,
# formats and transactions with the test's C programs, named in IMSLIB and IMSDAT.
#   terminal_location BIN FIXTURES PROGRAMS LOCATION PSB MFS MODULE...
# SPDX-License-Identifier: Apache-2.0
terminal_location() {
  local bin=$1 fixtures=$2 programs=$3 loc=$4 psb=$5 mfs=$6 module
  shift 6
  mkdir -p "$loc"
  "$bin/imscat" gen --location "$loc" "$fixtures/$psb" "$fixtures/$mfs" >"$loc.out" 2>&1 ||
    { cat "$loc.out"; fail "the formats and the PSB were not generated"; }
  "$bin/imscat" extract-transactions "$fixtures/STAGE1.asm" "$loc.transactions" >"$loc.out" 2>&1 &&
    "$bin/imscat" import-transactions --location "$loc" "$loc.transactions" >"$loc.out" 2>&1 ||
    { cat "$loc.out"; fail "the transactions were not imported"; }
  cp "$fixtures/$mfs" "$loc/"
  for module in "$@"; do cp "$programs/$module.so" "$loc/"; done
  export IMSLIB=$loc IMSDAT=$loc
}
