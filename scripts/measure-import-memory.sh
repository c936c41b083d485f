#!/usr/bin/env bash
# Measures the program's resident size after 5 and after 50 imports of the sample points
# history (dropped on its window), on a private Xvfb server. Builds what it needs first.
#
# Usage: scripts/measure-import-memory.sh [COUNT...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target import_memory_tool --parallel 4 >/dev/null
xvfb-run -a build/default/bench/import_memory_tool "$@"
