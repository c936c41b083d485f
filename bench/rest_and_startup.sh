#!/usr/bin/env bash
# The window at rest and the start-up, measured from the outside under Xvfb: the program's
# processor use over REST_SECONDS (default 10) of doing nothing, and its time from exec to
# the first presented frame and resident size then, beside two GLFW + GLEW programs that open
# the same window: a bare one that clears it once, and one that draws with the engine's colour
# and texture programs, which is what the driver costs any program showing this first frame.
# Each round starts a fresh Xvfb for each program; the figures are medians over ROUNDS rounds
# (default 5).
# Usage: bench/rest_and_startup.sh [BUILD_DIR]   (default build/default, built beforehand)
set -euo pipefail

build_dir=${1:-build/default}
rounds=${ROUNDS:-5}
rest_seconds=${REST_SECONDS:-10}
probe="$build_dir/bench/startup_probe"
bare="$build_dir/bench/bare_window"
drawing="$build_dir/bench/drawing_window"
program="$build_dir/app/shell/pointbridge"
for binary in "$probe" "$bare" "$drawing" "$program"; do
  if [[ ! -x $binary ]]; then
    echo "rest_and_startup.sh: $binary is missing; build the default preset first" >&2
    exit 1
  fi
done

results=$(mktemp)
trap 'rm -f "$results"' EXIT

measure() {
  local name=$1 binary=$2 line
  # The program's own log lines go to its standard output; only the probe's line is kept.
  line=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$probe" "$binary" "$rest_seconds" | grep '^startup_ms=')
  echo "$name $line" >>"$results"
  echo "$name $line"
}

for ((round = 1; round <= rounds; ++round)); do
  measure bare "$bare"
  measure drawing "$drawing"
  measure pointbridge "$program"
done

# Median of one key=value field over the rounds of one program.
median() {
  local name=$1 key=$2
  awk -v name="$name" -v key="$key" '$1 == name {
      for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) print kv[2] } }' "$results" |
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bare_ms=$(median bare startup_ms)
drawing_ms=$(median drawing startup_ms)
program_ms=$(median pointbridge startup_ms)
bare_rss=$(median bare startup_rss_kib)
drawing_rss=$(median drawing startup_rss_kib)
program_rss=$(median pointbridge startup_rss_kib)
program_rest=$(median pointbridge rest_cpu_percent)
bare_rest=$(median bare rest_cpu_percent)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "medians over $rounds rounds (rest over $rest_seconds s):"
printf '  at rest:       pointbridge %.3f%% of one core, bare window %.3f%%\n' "$program_rest" "$bare_rest"
printf '  start-up time: pointbridge %.1f ms, bare window %.1f ms, drawing window %.1f ms\n' \
  "$program_ms" "$bare_ms" "$drawing_ms"
printf '                 ratios: pointbridge/bare %s, drawing/bare %s, pointbridge/drawing %s\n' \
  "$(ratio "$program_ms" "$bare_ms")" "$(ratio "$drawing_ms" "$bare_ms")" "$(ratio "$program_ms" "$drawing_ms")"
printf '  resident size: pointbridge %d KiB, bare window %d KiB, drawing window %d KiB\n' \
  "$program_rss" "$bare_rss" "$drawing_rss"
printf '                 ratios: pointbridge/bare %s, drawing/bare %s, pointbridge/drawing %s\n' \
  "$(ratio "$program_rss" "$bare_rss")" "$(ratio "$drawing_rss" "$bare_rss")" "$(ratio "$program_rss" "$drawing_rss")"
