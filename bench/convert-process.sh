#!/usr/bin/env bash
# Times the whole pointbridge-convert process against a program that only loads and parses
# the same generated export with tinyxml2, standard output to /dev/null for both, without and
# with a names table of 200 rows; prints the median wall time of each, the ratio and the peak
# resident sizes. Build the default preset first.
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
  local times=() peak=0 line seconds kib
  for ((run = 0; run < runs; ++run)); do
    line="$( { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)"
    read -r seconds kib <<<"$line"
    times+=("$seconds")
    ((kib > peak)) && peak="$kib"
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" "$peak"
}

read -r bare_time bare_peak <<<"$(measure "$bin/bare_parse" "$work/export.xml")"
printf '%-28s %6.3f s  peak %6d MiB\n' "bare tinyxml2 parse" "$bare_time" $((bare_peak / 1024))
for names in without with; do
  if [[ "$names" == with ]]; then
    args=(--names "$work/names.csv" "$work/export.xml")
  else
    args=("$work/export.xml")
  fi
  read -r time peak <<<"$(measure "$convert" "${args[@]}")"
  printf '%-28s %6.3f s  peak %6d MiB  ratio %.2f\n' "convert, $names names" "$time" $((peak / 1024)) \
    "$(echo "$time / $bare_time" | bc -l)"
done
