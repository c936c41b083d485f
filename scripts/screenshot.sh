#!/usr/bin/env bash
# Takes the README's picture of the Pointbridge window from the real program: builds it,
# starts it on a private Xvfb server, waits for its first frames and saves the window's
# pixels as a PNG.
#
# Usage: scripts/screenshot.sh [OUTPUT.png]   (default: docs/pointbridge-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
output="${1:-docs/pointbridge-window.png}"

# shellcheck source=scripts/debian-packages.sh
source scripts/debian-packages.sh
install_missing_packages xvfb xauth xdotool imagemagick

cmake --preset default >/dev/null
cmake --build --preset default --target pointbridge --parallel 4 >/dev/null
mkdir -p "$(dirname "$output")"

xvfb-run -a -s "-screen 0 1024x600x24" bash -c '
  set -euo pipefail
  "$1"/build/default/app/shell/pointbridge >/dev/null &
  program=$!
  window="$(xdotool search --sync --onlyvisible --name "^Pointbridge$" | head -n 1)"
  # Frames are drawn at 60 a second; half a second is many of them.
  sleep 0.5
  import -window "$window" "$2"
  kill "$program"
  wait "$program" || true
' _ "$root" "$output"
echo "saved $output"
