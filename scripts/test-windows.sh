#!/usr/bin/env bash
# The Windows pass of the test command: builds the windows preset (MinGW-w64 cross build)
# and runs every test under Wine, the GL-free ones without a display and the GL and window
# ones on a private Xvfb server. scripts/setup-windows.sh must have run (setup.sh runs it).
#
# Usage: scripts/test-windows.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${1:-$(nproc)}"
prefix="$(pwd)/build/windows/wine-prefix"

# Wine's services live as long as its server, together with the display they started on; a
# server left from a run on another display (or none) would make the next run's windows
# fail. Every run therefore ends its server.
stop_wine() {
  if [[ -d "$prefix" ]]; then
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  fi
}
trap stop_wine EXIT

cmake --preset windows
cmake --build --preset windows --parallel "$jobs"
stop_wine

env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset windows --label-exclude display
stop_wine

# Under Wine, Mesa's software renderer now and then crashes while a GL test process exits,
# after its test has passed; such a case is run again, up to twice.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset windows --label-regex display --repeat until-pass:3
