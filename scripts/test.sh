#!/usr/bin/env bash
# Installs what is missing, builds Pointbridge twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test: the whole suite, display tests included, on
# a private Xvfb server, then the display-free tests again under the sanitizers, then a short
# run of each fuzz target (scripts/fuzz.sh runs them longer).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs="$(nproc)"

cmake --preset default
cmake --build --preset default --parallel "$jobs"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset default

cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan

cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
ctest --preset fuzz
