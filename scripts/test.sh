#!/usr/bin/env bash
# Installs what is missing, builds Pointbridge twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) plus the threaded tests with ThreadSanitizer, and runs every
# test: the whole suite, display tests and the layering check included, on a private Xvfb
# server; the style check; the display-free tests under the address and undefined-behaviour
# sanitizers; the threaded tests (label threaded) under ThreadSanitizer; a short run of each
# fuzz target under clang's libFuzzer (scripts/fuzz.sh runs them longer).
# Then the Windows pass: the cross-built Windows programs and tests, run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/setup-windows.sh

jobs="$(nproc)"

cmake --preset default
cmake --build --preset default --parallel "$jobs"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset default
bash scripts/check-style.sh build/default

cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan

# The tests that run work on other threads (label threaded), under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan --parallel "$jobs" --target engine_scheduler_tests engine_file_utils_tests
ctest --preset tsan

# Each fuzz target for a few seconds, from the samples and the seeds beside the targets.
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
ctest --preset fuzz

bash scripts/test-windows.sh "$jobs"
