#!/usr/bin/env bash
# Runs the libFuzzer targets and prints executions and coverage. Without --binary-dir it
# configures and builds the `fuzz` preset first.
#
#   bash scripts/fuzz.sh [--seconds N] [--binary-dir DIR] [TARGET...]
#   bash scripts/fuzz.sh --runs N [--seed S] [--binary-dir DIR] [TARGET...]
#
# With --seconds (default 600) each target fuzzes at random for that long, from its seeds and
# from the corpus earlier runs left in the build directory, and adds what it finds to that
# corpus. With --runs it does a repeatable amount of work instead: N executions with the
# random seed S (default 1), from the committed seeds alone, so two runs do the same work;
# the test command runs the targets this way.
#
# Targets: convert_fuzzer (an export, optionally after a names CSV and a NUL byte),
# names_csv_fuzzer, property_list_fuzzer, image_fuzzer (Image::initWithImageData). An input
# that fails (crash-*, leak-*, timeout-*, oom-*) is kept in DIR/fuzz/TARGET-artifacts/, never
# in the corpus: a corpus holding it would stop every later run at its first input.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
runs=""
seed=1
binary_dir=""
targets=()
while (($# > 0)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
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

# Failing inputs that runs before artifacts were kept apart left in the corpus.
move_artifacts_out() {
  local corpus="$1" artifacts="$2" file
  for file in "$corpus"/{crash,leak,timeout,oom,slow-unit}-*; do
    [[ -e "$file" ]] || continue
    mv "$file" "$artifacts/"
    echo "$(basename "$file") moved out of the corpus into $artifacts/"
  done
}

# A repeatable run also needs the same addresses every time: pointer values reach the
# fuzzer through its tracing of comparisons and steer its mutations.
same_addresses=()
if [[ -n "$runs" ]]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    same_addresses=(setarch "$(uname -m)" -R)
  else
    echo "fuzz: address randomisation cannot be turned off here; the runs may differ slightly" >&2
  fi
fi

binary_dir="$(cd "$binary_dir" && pwd)"
status=0
for target in "${targets[@]}"; do
  binary="$binary_dir/fuzz/bin/$target"
  seeds="$binary_dir/fuzz/$target-seeds"
  artifacts="$binary_dir/fuzz/$target-artifacts"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$artifacts"
  while IFS= read -r path; do
    [[ -n "$path" ]] && cp -r "$path" "$seeds/"
  done <"$binary_dir/fuzz/$target.seeds"
  if [[ "$target" == convert_fuzzer ]]; then
    write_names_seeds "$seeds"
  fi

  if [[ -n "$runs" ]]; then
    # What the run adds goes to a corpus of its own, emptied first, so that no earlier run
    # changes the work; -reload=0 keeps the clock out of it.
    corpus="$binary_dir/fuzz/$target-check-corpus"
    rm -rf "$corpus"
    amount=(-runs="$runs" -seed="$seed" -reload=0)
    echo "== $target: $runs runs, seed $seed"
  else
    corpus="$binary_dir/fuzz/$target-corpus"
    amount=(-max_total_time="$seconds")
    echo "== $target: $seconds s"
  fi
  mkdir -p "$corpus"
  move_artifacts_out "$corpus" "$artifacts"

  log="$binary_dir/fuzz/$target.log"
  if ! "${same_addresses[@]}" "$binary" "${amount[@]}" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
    written="$(sed -n 's/.*Test unit written to //p' "$log")"
    if [[ -n "$written" ]]; then
      echo "$target: the failing input is $written"
      echo "  replay it with: $binary $written"
    fi
  fi
  grep -E '^INFO: Seed:|^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
  echo "$target: log $log; inputs of failed runs are kept in $artifacts/"
done
exit "$status"
