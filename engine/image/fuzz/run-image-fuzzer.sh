#!/usr/bin/env bash
# Runs the image fuzzer for a bounded time on a corpus that starts from the seed files.
# Usage: run-image-fuzzer.sh FUZZER SEEDS_TOOL WORK_DIR SECONDS
# WORK_DIR keeps the corpus between runs; crashes land in WORK_DIR/crashes.
set -euo pipefail

fuzzer="$1"
seeds_tool="$2"
work_dir="$3"
seconds="$4"

mkdir -p "$work_dir/seeds" "$work_dir/corpus" "$work_dir/crashes"
"$seeds_tool" "$work_dir/seeds"
"$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work_dir/crashes/" \
  "$work_dir/corpus" "$work_dir/seeds"
