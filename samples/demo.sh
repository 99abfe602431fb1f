#!/usr/bin/env bash
# Runs the demo on the bundled sample location.
set -euo pipefail
echo "demo: nothing to show yet"
