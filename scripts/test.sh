#!/usr/bin/env bash
# Installs what is missing, builds Pointbridge for Linux and for Windows, and runs every test
# once where it tells most:
# - the optimised Linux build (programs, benchmarks and the display tests): the display
#   tests, on a private Xvfb server, and the Debian package built and checked;
# - the AddressSanitizer and UndefinedBehaviorSanitizer build: every test that needs no
#   display (labels unit and threaded), the layering check included;
# - the ThreadSanitizer build: the tests labelled threaded;
# - a fixed number of runs of each fuzz target under clang's libFuzzer (scripts/fuzz.sh fuzzes
#   longer, at random);
# - the Windows cross build (optimised), its tests under Wine: every GL-free test again, the
#   Windows-only ones among them, and the display tests;
# - the style check (clang-format, clang-tidy over the Linux and the Windows sources).
# The GL-free tests are not built in the optimised Linux build: the sanitizer build runs the
# same set (it differs from it only in leaving out the display tests and the benchmarks),
# and the Windows build runs them optimised. The Wine tests spend most of their time waiting
# for Wine and the display, so they run beside the style check, which keeps the processors
# busy.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/setup-windows.sh

jobs="$(nproc)"

# Each pass's wall-clock seconds and the processor seconds of the programs it ran (bash's
# `times`, which must run in this shell: a subshell starts its count at zero).
times_report=()
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
children_cpu() {
  times >"$times_file"
  cpu="$(tail -n 1 "$times_file" | awk '{ total = 0
    for (i = 1; i <= NF; i++) { split($i, part, /[ms]/); total += part[1] * 60 + part[2] }
    printf "%.0f", total }')"
}
pass_start() {
  pass_name="$1"
  pass_wall="$SECONDS"
  children_cpu
  pass_cpu="$cpu"
  echo "== $pass_name"
}
pass_end() {
  children_cpu
  times_report+=("$(printf '%-46s %5d s  %6d processor s' "$pass_name" $((SECONDS - pass_wall)) \
    $((cpu - pass_cpu)))")
}

pass_start "optimised Linux build and its display tests"
cmake --preset default -DPOINTBRIDGE_BUILD_GL_FREE_TESTS=OFF
cmake --build --preset default --parallel "$jobs"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --preset default --label-regex 'display|package'
pass_end

pass_start "AddressSanitizer build and the GL-free tests"
cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan
pass_end

pass_start "ThreadSanitizer build and the threaded tests"
cmake --preset tsan
cmake --build --preset tsan --parallel "$jobs"
ctest --preset tsan
pass_end

pass_start "fuzz targets, a fixed number of runs each"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$jobs"
ctest --preset fuzz
pass_end

pass_start "Windows cross build"
bash scripts/test-windows.sh "$jobs" build
pass_end

pass_start "Wine tests beside the style check"
wine_log=build/windows/wine-tests.log
# In a process group of its own, so that an interrupted test command ends Wine's tests too.
setsid -w bash scripts/test-windows.sh "$jobs" gl-free display package >"$wine_log" 2>&1 &
wine_pid=$!
trap 'kill -- -"$wine_pid" 2>/dev/null || true; rm -f "$times_file"' EXIT
echo "(the Wine tests run meanwhile; their output follows the style check's, and is in $wine_log)"
style_status=0
bash scripts/check-style.sh build/default build/windows || style_status=$?
wine_status=0
wait "$wine_pid" || wine_status=$?
trap 'rm -f "$times_file"' EXIT
cat "$wine_log"
pass_end

echo "== Times"
printf '%s\n' "${times_report[@]}"
if ((style_status != 0)); then
  echo "test: the style check failed (its output is above the Wine tests')" >&2
fi
if ((wine_status != 0)); then
  echo "test: the Windows tests under Wine failed" >&2
fi
exit $((style_status != 0 || wine_status != 0))
