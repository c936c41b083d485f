#!/usr/bin/env bash
# Times the whole pointbridge-convert process against a program that only loads and parses
# the same generated export with tinyxml2, standard output to /dev/null for both, without and
# with a names table of 200 rows; prints the median wall and processor (user + system) time
# of each, the ratios to the bare parse and the peak resident sizes. On a busy machine the
# processor times are the steadier ratio. Build the default preset first.
#
#   bash bench/convert-process.sh [MEGABYTES (default 56)] [RUNS (default 7)]
set -euo pipefail
cd "$(dirname "$0")/.."

megabytes="${1:-56}"
runs="${2:-7}"
bin=build/default/bench
convert=build/default/app/convert/pointbridge-convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bin/write_generated_history" "$work/export.xml" "$megabytes" "$work/names.csv" 200
echo "export: $(stat -c %s "$work/export.xml") bytes, $runs runs each"

# Median seconds and the largest peak resident size (KiB) of `runs` runs of the command.
measure() {
  local times=() cpu=() peak=0 seconds user system kib
  for ((run = 0; run < runs; ++run)); do
    /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null 2>/dev/null
    read -r seconds user system kib <"$work/time"
    cpu+=("$(echo "$user + $system" | bc -l)")
    times+=("$seconds")
    ((kib > peak)) && peak="$kib"
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n "$(((runs + 1) / 2))p"; }
  printf '%s %s %s\n' "$(median "${times[@]}")" "$(median "${cpu[@]}")" "$peak"
}

read -r bare_time bare_cpu bare_peak <<<"$(measure "$bin/bare_parse" "$work/export.xml")"
printf '%-26s wall %6.3f s  cpu %6.3f s  peak %5d MiB\n' "bare tinyxml2 parse" "$bare_time" "$bare_cpu" \
  $((bare_peak / 1024))
for names in without with; do
  if [[ "$names" == with ]]; then
    args=(--names "$work/names.csv" "$work/export.xml")
  else
    args=("$work/export.xml")
  fi
  read -r time cpu peak <<<"$(measure "$convert" "${args[@]}")"
  printf '%-26s wall %6.3f s  cpu %6.3f s  peak %5d MiB  ratio wall %.2f cpu %.2f\n' "convert, $names names" \
    "$time" "$cpu" $((peak / 1024)) "$(echo "$time / $bare_time" | bc -l)" "$(echo "$cpu / $bare_cpu" | bc -l)"
done
