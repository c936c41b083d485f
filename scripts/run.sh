#!/usr/bin/env bash
# Installs what the Linux program needs and is missing, builds it and starts it. Nothing of
# the tests or the Windows build is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --program
cmake --preset program
cmake --build --preset program --parallel "$(nproc)" --target pointbridge
exec build/program/app/shell/pointbridge
