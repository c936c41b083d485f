#!/usr/bin/env bash
# The Windows pass of the test command: builds the windows preset (MinGW-w64 cross build)
# and runs every test under Wine, the GL-free ones without a display and the GL and window
# ones on a private Xvfb server. scripts/setup-windows.sh must have run (test.sh runs it).
#
# Usage: scripts/test-windows.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${1:-$(nproc)}"
prefix="$(pwd)/build/windows/wine-prefix"
export WINEPREFIX="$prefix"

# Wine's services live as long as its server, together with the display they started on; a
# server left from a run on another display (or none) would make the next run's windows
# fail. Every run therefore ends its server.
stop_wine() {
  if [[ -d "$prefix" ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}
trap stop_wine EXIT

cmake --preset windows
cmake --build --preset windows --parallel "$jobs"

# Wine itself now and then fails a case that passes on its own: a process that does not start
# when many start at once, one that hangs at start, or Mesa's software renderer crashing
# while a GL test process exits after its test has passed. A case is therefore given a
# minute (each takes seconds) and run again, up to twice, when it fails.
wine_retries=(--timeout 60 --repeat until-pass:3)

stop_wine
env -u DISPLAY -u WAYLAND_DISPLAY ctest --preset windows --label-exclude display "${wine_retries[@]}"

stop_wine
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset windows --label-regex display "${wine_retries[@]}"

# The zip for users from this build, checked: its file names, README.txt, no DLL beyond the
# system's.
bash scripts/package-windows.sh
