#!/usr/bin/env bash
# Installs what is missing, builds Pointbridge twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test: the whole suite, display tests included and
# the layering check, on a private Xvfb server, then the style check, then the display-free
# tests again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs="$(nproc)"

cmake --preset default
cmake --build --preset default --parallel "$jobs"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset default
bash scripts/check-style.sh build/default

cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan
