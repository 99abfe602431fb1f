#!/usr/bin/env bash
# Runs the demo on the bundled sample location: in the desktop window when a display is
# available, otherwise as the headless tour script, whose transcript is printed.
# SPDX-License-Identifier: Apache-2.0
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
# The build directory as `make BUILD=...` names it: relative to the project, or absolute.
case "$build" in
  /*) tree=$build ;;
  *) tree=$root/$build ;;
esac
imside="$tree/bin/imside"
imsl="$tree/demo/demo.imsl"
if [ ! -f "$imsl" ]; then
  echo "demo: the sample location $imsl was not built" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if "$imside" "$imsl"; then exit 0; fi
  echo "demo: the desktop window did not open; running the tour without a display" >&2
fi
mkdir -p "$tree/screenshots"
cd "$tree/demo"
exec "$imside" --script tour.script
