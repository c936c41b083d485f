#!/usr/bin/env bash
# Installs what is missing, builds Pointbridge and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
exec build/default/app/shell/pointbridge
