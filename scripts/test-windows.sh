#!/usr/bin/env bash
# The Windows pass of the test command: builds the windows preset (MinGW-w64 cross build)
# and runs every test under Wine, the GL-free ones without a display and the GL and window
# ones on a private Xvfb server. scripts/setup-windows.sh must have run (test.sh runs it).
#
# Usage: scripts/test-windows.sh [JOBS] [STEP...]
#   STEP is build, gl-free, display or package; without one, all four in that order.
#
# A case that fails is run again, up to twice, and every such case is printed with how it
# failed and how its reruns ended; the list of cases that passed only on a rerun is also
# written to build/windows/wine-reruns.txt.
set -euo pipefail
self="$(realpath "${BASH_SOURCE[0]}")"
cd "$(dirname "$0")/.."

jobs="${1:-$(nproc)}"
shift || true
steps=("$@")
if ((${#steps[@]} == 0)); then
  steps=(build gl-free display package)
fi

build_dir="$(pwd)/build/windows"
prefix="$build_dir/wine-prefix"
export WINEPREFIX="$prefix"
reruns_file="$build_dir/wine-reruns.txt"

# Wine's services live as long as its server, together with the display they started on; a
# server left from a run on another display (or none) would make the next run's windows
# fail. Every run therefore ends its server.
stop_wine() {
  if [[ -d "$prefix" ]]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}
trap stop_wine EXIT

# Wine itself now and then fails a case that passes on its own: a process that does not start
# when many start at once, one that hangs at start or at exit, or Mesa's software renderer
# crashing while a GL test process exits after its test has passed. A case is therefore given
# a minute (each takes seconds) and, when it fails, run again, up to twice.
case_timeout=(--timeout 60)
reruns=2

# The cases of a ctest log that did not pass, one "name: how" a line.
failed_cases() {
  sed -n -E 's/^.*Test +#[0-9]+: ([^ ]+) \.+ *\*\*\*(.*[^ ]) +[0-9.]+ sec$/\1: \2/p' "$1"
}

# run_tests NAME CTEST_ARGUMENTS...: one ctest run, then the reruns of what failed. ctest runs
# through `launcher`.
launcher=()
run_tests() {
  local name="$1"
  shift
  local log="$build_dir/wine-$name.log"
  local status=0
  "${launcher[@]}" ctest --preset windows "${case_timeout[@]}" "$@" 2>&1 | tee "$log" || status=$?
  ((status == 0)) && return 0

  local -A first_failure=()
  local -a cases=()
  local line
  while IFS= read -r line; do
    first_failure["${line%%: *}"]="${line#*: }"
    cases+=("${line%%: *}")
  done < <(failed_cases "$log" | sort)
  # ctest itself failed (no tests, a bad argument): nothing to run again.
  if ((${#cases[@]} == 0)); then
    return "$status"
  fi
  echo
  echo "== Wine, $name tests: ${#cases[@]} case(s) failed (their output is above and in $log);"
  echo "   each runs again, up to $reruns times:"
  for line in "${cases[@]}"; do
    echo "   $line (${first_failure[$line]})"
  done

  local attempt
  local -A passed_on=()
  for ((attempt = 1; attempt <= reruns; attempt++)); do
    status=0
    "${launcher[@]}" ctest --preset windows "${case_timeout[@]}" "$@" --rerun-failed 2>&1 |
      tee "$log.rerun-$attempt" || status=$?
    local still_failing
    still_failing="$(failed_cases "$log.rerun-$attempt" | sed 's/: .*//')"
    for line in "${cases[@]}"; do
      if [[ -z "${passed_on[$line]:-}" ]] && ! grep -qxF "$line" <<<"$still_failing"; then
        passed_on["$line"]=$attempt
      fi
    done
    ((status == 0)) && break
  done

  echo
  echo "== Wine, $name tests: the reruns"
  for line in "${cases[@]}"; do
    if [[ -n "${passed_on[$line]:-}" ]]; then
      echo "   $line: ${first_failure[$line]}, then passed on rerun ${passed_on[$line]}" | tee -a "$reruns_file"
    else
      echo "   $line: ${first_failure[$line]}, and failed on every rerun"
    fi
  done
  return "$status"
}

# display-here is the display step's own second half, run by it on its Xvfb server.
outer=true
if [[ "${steps[*]}" == display-here ]]; then
  outer=false
fi
if $outer; then
  rm -f "$reruns_file"
fi
status=0
for step in "${steps[@]}"; do
  case "$step" in
    build)
      cmake --preset windows
      cmake --build --preset windows --parallel "$jobs"
      ;;
    gl-free)
      stop_wine
      launcher=(env -u DISPLAY -u WAYLAND_DISPLAY)
      run_tests gl-free -j "$jobs" --label-exclude display || status=1
      ;;
    display)
      stop_wine
      xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" \
        bash "$self" "$jobs" display-here || status=1
      ;;
    display-here)
      run_tests display -j "$jobs" --label-regex display || status=1
      ;;
    package)
      # The zip for users from this build, checked: its file names, README.txt, no DLL
      # beyond the system's.
      bash scripts/package-windows.sh || status=1
      ;;
    *)
      echo "test-windows: unknown step '$step' (build, gl-free, display or package)" >&2
      exit 2
      ;;
  esac
done
if $outer && [[ -s "$reruns_file" ]]; then
  echo "== Wine: cases that failed and then passed on a rerun (listed in $reruns_file):"
  sed 's/^ */   /' "$reruns_file"
fi
exit "$status"
