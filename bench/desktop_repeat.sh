#!/bin/sh
# desktop_repeat.sh - runs the desktop tests (tests/qt) RUNS times in a row, each test in its own
# process as make check runs them, JOBS at once for the load of a busy machine, and reports every
# run that failed with the tests that failed in it. Not part of make check: it takes a while.
#
#   bench/desktop_repeat.sh [RUNS [BUILD [JOBS]]]     (default 200 build 8)
# SPDX-License-Identifier: Apache-2.0
set -u
runs=${1:-200}
build=${2:-build}
jobs=${3:-8}
tests="$build/bin/qt_tests"
[ -x "$tests" ] || { echo "no $tests: build first (make build)" >&2; exit 2; }
# The suites of the desktop test program, as ctest names its tests.
suites=$(QT_QPA_PLATFORM=offscreen "$tests" --gtest_list_tests | sed -n 's/^\([A-Za-z0-9_]*\)\.$/\1/p' | paste -sd'|' -)
[ -n "$suites" ] || { echo "$tests lists no tests" >&2; exit 2; }
logs=$(mktemp -d "${TMPDIR:-/tmp}/desktop-repeat.XXXXXX")
failed=0
i=1
while [ "$i" -le "$runs" ]; do
  if ! ctest --test-dir "$build" -j "$jobs" -R "^(($suites)\\.|qt_script_)" --output-on-failure > "$logs/run$i.log" 2>&1; then
    failed=$((failed + 1))
    echo "run $i failed: $(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$logs/run$i.log" | paste -sd' ' -) (log $logs/run$i.log)"
  else
    rm -f "$logs/run$i.log"
  fi
  i=$((i + 1))
done
echo "desktop tests: $runs runs, $failed failed"
[ "$failed" -eq 0 ] && rmdir "$logs" 2>/dev/null
[ "$failed" -eq 0 ]
