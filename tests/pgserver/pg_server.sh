#!/bin/bash
# pg_server.sh - a private PostgreSQL server for the tests: `start STATE` makes a cluster in a
# temporary directory and starts it on a Unix socket in that directory only (no TCP), as an
# unprivileged user when run as root (as CI does: the server refuses to run as root);
# `stop STATE` stops it and removes the directory. STATE is a directory of the build tree; the
# tests read STATE/uri (the connection URI, without a schema) and STATE/bin (the server's
# programs). Without PostgreSQL's programs, STATE/skip says why and the tests skip.
# SPDX-License-Identifier: Apache-2.0
set -u
action=$1
state=$2

find_bin() {
  for dir in "$(pg_config --bindir 2>/dev/null)" /usr/lib/postgresql/*/bin; do
    [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] && { echo "$dir"; return 0; }
  done
  return 1
}

# Runs a command as the server's user.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; else "$@"; fi
}

case $action in
start)
  rm -rf "$state"
  mkdir -p "$state"
  if ! bin=$(find_bin); then
    echo "PostgreSQL's server programs (initdb, pg_ctl) are not installed" > "$state/skip"
    cat "$state/skip"
    exit 0
  fi
  dir=$(mktemp -d /tmp/imside-pg.XXXXXX) || exit 1
  echo "$dir" > "$state/dir"
  echo "$bin" > "$state/bin"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
  chmod 700 "$dir"
  # Local connections are trusted only for the superuser through the private socket; the
  # role "imspass" must give its password (the tests of a wrong password).
  if ! as_owner "$bin/initdb" -D "$dir/data" -U imstest -A trust -E UTF8 --no-sync > "$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log"; exit 1
  fi
  { echo "local all imspass scram-sha-256"; echo "local all all trust"; } > "$dir/data/pg_hba.conf"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/data/pg_hba.conf"
  # Small and quick: the tests' data is thrown away, so no fsync; few connections per test.
  if ! as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
       -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=120 -c shared_buffers=32MB -c deadlock_timeout=200ms" > /dev/null; then
    cat "$dir/server.log"; exit 1
  fi
  enc=$(printf '%s' "$dir" | sed 's|/|%2F|g')
  echo "postgresql:///postgres?host=$enc&user=imstest" > "$state/uri"
  echo "started: $(cat "$state/uri")"
  ;;
stop)
  [ -f "$state/dir" ] || exit 0
  dir=$(cat "$state/dir")
  bin=$(cat "$state/bin")
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop > /dev/null
  case $dir in /tmp/imside-pg.*) rm -rf "$dir" ;; esac
  rm -f "$state/dir" "$state/uri"
  ;;
esac
