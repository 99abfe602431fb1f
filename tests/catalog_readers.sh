#!/bin/bash
# catalog_readers.sh - another program reads the catalog while imscat imports into it and
# puts entries: no read is refused by a lock (a program that wrote checkpoints at its close
# without locking readers out, and never checkpoints on closing).
#
#   catalog_readers.sh BINDIR SAMPLES PLAIN_READER
# SPDX-License-Identifier: Apache-2.0
bin=$1 samples=$2 reader=$3
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
mkdir cat
"$bin/imscat" gen --location cat "$samples"/ims/CYCLEDB.dbd "$samples"/ims/CYSVCPSB.psb >/dev/null || exit 2
# 3000 transactions, so that each import writes for a while.
awk 'BEGIN { for (i = 0; i < 3000; i++) printf "MPP T%07dCYSVCPSBCYSVCPSB00200008000000\n", i }' >big.dat
(
  for i in $(seq 1 20); do
    "$bin/imscat" import-transactions --location cat --replace big.dat >/dev/null || echo "import $i failed" >>failed
    "$bin/imscat" put --location cat printer "P$i" M2 >/dev/null || echo "put $i failed" >>failed
  done
  touch done
) &
"$reader" cat/imscat.db "SELECT count(*) FROM transactions" done
status=$?
wait
[ -e failed ] && { cat failed; exit 1; }
exit $status
