# skipped.awk - after `make check`: each test that skipped itself, with the reason it gave,
# read from CTest's log (Testing/Temporary/LastTest.log).
# SPDX-License-Identifier: Apache-2.0
/^[0-9]+\/[0-9]+ Test: / { name = $3 }
/: Skipped$/ {
  reason = ""
  if ((getline line) > 0 && line !~ /^\[  SKIPPED \]/) reason = line
  if (reason == "") reason = "(no reason given)"
  print "skipped: " name ": " reason
  count++
}
END { if (count) print count " test(s) skipped" }
