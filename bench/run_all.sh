#!/bin/sh
# run_all.sh - runs every benchmark of bench/ at the sizes its goals name and prints what each
# prints. Build them first (`make build`; they are built with the rest unless
# -DIMSIDE_BENCH=OFF). Takes some minutes; a quiet machine gives steadier figures.
#
#   bench/run_all.sh [BUILD]      (default build)
# SPDX-License-Identifier: Apache-2.0
set -u
bin=${1:-build}/bin
run() {
  echo "== $*"
  "$bin/$@" || echo "(failed with status $?)"
  echo
}
for entries in 100000 1000000; do
  run bench_catalog_load 9 "$entries"
  run bench_browser_list 9 "$entries"
  [ -x "$bin/bench_window_list" ] && run bench_window_list 9 "$entries"
done
run bench_script_startup 200
[ -x "$bin/bench_window_startup" ] && run bench_window_startup 15
run bench_location_build 9 100000 50
[ -x "$bin/bench_editor_open" ] && run bench_editor_open 5 1000000
[ -x "$bin/bench_list_filter" ] && run bench_list_filter 1000000
run bench_stage1
run bench_catalog_isrt
run bench_pg_catalog 100000
run bench_pg_writers 32
run bench_pg_dli 1000000
run bench_catalog_soak
run bench_db_load
run bench_dli_calls
run bench_imsls
