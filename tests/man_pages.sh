#!/bin/bash
# man_pages.sh - every shipped program has a manual page written as one: the sections a
# reader looks for, a NAME line that names the program, no warning from groff, and every
# option the program's --help offers described.
#
#   man_pages.sh MANDIR BINDIR PROGRAM...
# SPDX-License-Identifier: Apache-2.0
man=$1 bin=$2
shift 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export QT_QPA_PLATFORM=offscreen
for program in "$@"; do
  page=$man/$program.1
  [ -f "$page" ] || { fail "$program has no page $page"; continue; }
  # A page that only points at another (.so) is read as that one.
  if so=$(sed -n 's/^\.so man1\///p' "$page") && [ -n "$so" ]; then
    page=$man/$so
    [ -f "$page" ] || { fail "$program: .so names $so, which is not there"; continue; }
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?\$" "$page" || fail "$program: no section $section"
  done
  sed -n '/^\.SH NAME/{n;p;}' "$page" | grep -q "\(^\|, \)$program\(,\| \\\\-\)" ||
    fail "$program: the NAME line does not name it: $(sed -n '/^\.SH NAME/{n;p;}' "$page")"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$program: groff warns: $warnings"
  for option in $("$bin/$program" --help 2>/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$page" || fail "$program: its page does not describe $option"
  done
done
[ $failures -eq 0 ] || { echo "$failures problem(s)"; exit 1; }
echo "every program has its manual page"
