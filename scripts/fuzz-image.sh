#!/usr/bin/env bash
# Fuzzes image decoding (Image::initWithImageData) for longer than the test command does.
# Usage: fuzz-image.sh [SECONDS]   (default 1800)
# The corpus is kept in build/fuzz/image-corpus between runs; crashes are written to
# build/fuzz/image-corpus/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-1800}"

bash scripts/setup.sh
cmake --preset fuzz
cmake --build --preset fuzz --parallel 4
bash engine/image/fuzz/run-image-fuzzer.sh build/fuzz/engine/image/fuzz/image_fuzzer \
  build/fuzz/engine/image/fuzz/image_fuzz_seeds build/fuzz/image-corpus "$seconds"
