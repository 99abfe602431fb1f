#!/bin/bash
# install_hygiene.sh - an installation under a prefix is one the desktop uses: `make install`'s
# rules leave the prefix's MIME database knowing .imsl files and its desktop database naming
# imside for them; and `make clean` removes a build tree with the demo's read-only location
# for a user who is not root.
#
#   install_hygiene.sh SOURCE BUILD
# SPDX-License-Identifier: Apache-2.0
src=$1 build=$2
work=$(mktemp -d) || exit 2
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

if command -v update-mime-database >/dev/null && command -v update-desktop-database >/dev/null; then
  prefix=$work/prefix
  env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
  # What the desktop asks: the type of a file named x.imsl, then the program for that type.
  type=$(awk -F: '$3 == "*.imsl" { print $2 }' "$prefix/share/mime/globs2" 2>/dev/null)
  [ "$type" = application/x-imsl ] || fail "the prefix's MIME database gives '$type' for *.imsl"
  grep -qx "application/x-imsl=imside.desktop;\?" "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
    fail "the prefix's desktop database does not name imside.desktop for application/x-imsl"
  # A staged installation leaves the databases to the system.
  DESTDIR=$work/staged cmake --install "$build" --prefix /usr >/dev/null 2>&1 || fail "the staged install failed"
  [ ! -e "$work/staged/usr/share/mime/globs2" ] || fail "a staged installation made a MIME database"
else
  echo "skipped: the MIME check needs update-mime-database and update-desktop-database"
fi

# A build tree as `make demo` leaves it, of the user who cleans it: a read-only location inside.
fake=$work/home/build
mkdir -p "$fake/demo/location2"
touch "$fake/demo/location2/imscat.db"
chmod a+rx "$work"
if [ "$(id -u)" -eq 0 ]; then chown -R nobody "$work/home"; fi
chmod -R a-w "$fake/demo/location2"
if [ "$(id -u)" -eq 0 ]; then as="setpriv --reuid=nobody --regid=nogroup --clear-groups"; else as=""; fi
$as make --no-print-directory -C "$src" clean BUILD="$fake" >"$work/clean.log" 2>&1 || { cat "$work/clean.log"; fail "make clean failed"; }
[ ! -e "$fake" ] || fail "make clean left $fake"
exit $status
