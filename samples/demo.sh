#!/usr/bin/env bash
# Runs the demo on the bundled sample location: in the desktop window when a display is
# available, otherwise as the headless tour script, whose transcript is printed.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
imside="$root/$build/bin/imside"
imsl="$root/$build/demo/demo.imsl"
if [ ! -f "$imsl" ]; then
  echo "demo: the sample location $imsl was not built" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  if "$imside" "$imsl"; then exit 0; fi
  echo "demo: the desktop window did not open; running the tour without a display" >&2
fi
tour="$root/$build/demo/tour.script"
sed -e "s|@DEMO_IMSL@|$imsl|g" -e "s|@DEMO_DIR@|$root/$build/demo|g" "$root/samples/tour.script.in" > "$tour"
mkdir -p "$root/$build/screenshots"
cd "$root/$build/demo"
exec "$imside" --script "$tour"
