#!/bin/bash
# pg_module.sh - PostgreSQL support is a module of its own: the programs and modules that link
# the catalog store start without libpq, load libimspgstore.so only for a postgresql://
# location, and take it only from their own installation's lib/imside, never from the working
# directory or the library search path; without it, or with one of another build, they say so.
#
#   pg_module.sh BINDIR LIBDIR STALE_MODULE
# SPDX-License-Identifier: Apache-2.0
bin=$1 lib=$2 stale=$3
status=0
fail() { echo "FAIL: $*"; status=1; }

for file in "$bin/imscat" "$bin/imsrun" "$bin/imside" "$lib/imsrt/zqimsgen.so" "$lib/libimsdli.so"; do
  [ -e "$file" ] || { fail "$file is missing"; continue; }
  ldd "$file" | grep -q 'libpq\.so' && fail "$file maps libpq at start-up"
done

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")
# An installation without the module, and a working module where an outsider could leave one.
mkdir -p "$work/inst/bin" "$work/inst/lib/imside" "$work/planted"
cp "$bin/imscat" "$work/inst/bin/"
cp "$lib/libimspgstore.so" "$work/planted/"
uri='postgresql:///imsteam?host=/nonexistent&options=-csearch_path%3Dteam1'
run() { (cd "$work/planted" && LD_LIBRARY_PATH="$work/planted" "$work/inst/bin/imscat" init --location "$uri" 2>&1); }

out=$(run) && fail "imscat init succeeded without the module: $out"
case $out in
  *"PostgreSQL support is not installed: $work/inst/lib/imside/libimspgstore.so: "*) ;;
  *) fail "without the module: $out" ;;
esac

# One of another build is refused before anything of it runs but its entry point.
cp "$stale" "$work/inst/lib/imside/libimspgstore.so"
out=$(run) && fail "imscat init succeeded with a module of another build: $out"
case $out in
  *"PostgreSQL support is not installed: $work/inst/lib/imside/libimspgstore.so is from another build"*) ;;
  *) fail "with a module of another build: $out" ;;
esac

cp "$lib/libimspgstore.so" "$work/inst/lib/imside/"
out=$(run) && fail "imscat init succeeded without a server: $out"
case $out in
  *"cannot connect: "*"PostgreSQL server /nonexistent"*) ;;
  *) fail "with the module installed: $out" ;;
esac
exit $status
