#!/usr/bin/env bash
# Runs the libFuzzer targets: each for the given time (default 600 s), from its seeds and
# from the corpus earlier runs left in the build directory, and prints executions and
# coverage. Without --binary-dir it configures and builds the `fuzz` preset first.
#
#   bash scripts/fuzz.sh [--seconds N] [--binary-dir DIR] [TARGET...]
#
# Targets: convert_fuzzer (an export, optionally after a names CSV and a NUL byte),
# names_csv_fuzzer, property_list_fuzzer, image_fuzzer (Image::initWithImageData). A failing
# input is kept in the corpus directory as crash-*, leak-* or timeout-*.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
binary_dir=""
targets=()
while (($# > 0)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --binary-dir) binary_dir="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  targets=(convert_fuzzer names_csv_fuzzer property_list_fuzzer image_fuzzer)
fi

if [[ -z "$binary_dir" ]]; then
  bash scripts/setup.sh
  cmake --preset fuzz
  cmake --build --preset fuzz --parallel 4
  binary_dir=build/fuzz
fi

# The convert target reads "names CSV, NUL, export": give it each sample export with the
# sample names table in front as well as alone.
write_names_seeds() {
  local into="$1" xml
  for xml in data/samples/*.xml; do
    { cat data/samples/names.csv; printf '\0'; cat "$xml"; } >"$into/names-$(basename "$xml")"
  done
}

binary_dir="$(cd "$binary_dir" && pwd)"
status=0
for target in "${targets[@]}"; do
  binary="$binary_dir/fuzz/bin/$target"
  corpus="$binary_dir/fuzz/$target-corpus"
  seeds="$binary_dir/fuzz/$target-seeds"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  while IFS= read -r seed; do
    [[ -n "$seed" ]] && cp -r "$seed" "$seeds/"
  done <"$binary_dir/fuzz/$target.seeds"
  if [[ "$target" == convert_fuzzer ]]; then
    write_names_seeds "$seeds"
  fi
  echo "== $target: $seconds s"
  log="$binary_dir/fuzz/$target.log"
  if ! "$binary" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$corpus/" "$corpus" "$seeds" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
done
exit "$status"
