#!/usr/bin/env bash
# Plays the README's run command (bash scripts/run.sh) on a pretend fresh machine: a copy of
# the scripts in a scratch tree, with dpkg-query reporting nothing installed and apt-get,
# sudo and cmake only noting how they were called. Fails when it would install any of the
# Windows tools (Wine, MinGW-w64 and what builds the Windows libraries) or a test tool, or
# would build anything but the program.
#   check-run-command.sh SOURCE_DIR
set -euo pipefail

if (($# != 1)); then
  echo "Usage: $0 SOURCE_DIR" >&2
  exit 2
fi
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tree" "$scratch/bin"
cp -r "$source_dir/scripts" "$scratch/tree/"
calls="$scratch/calls"
for tool in apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$scratch/bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
chmod +x "$scratch/bin"/*

# The program itself is not there to start, so the script's last step fails; what it asked
# for on the way is what counts.
PATH="$scratch/bin:$PATH" bash "$scratch/tree/scripts/run.sh" >"$scratch/output" 2>&1 || true

failures=0
installed="$(sed -n 's/^apt-get .*install .*--no-install-recommends //p' "$calls")"
if [[ -z "$installed" ]]; then
  echo "FAILED: the run command installed nothing on a machine without packages" >&2
  cat "$scratch/output" >&2
  exit 1
fi
echo "Installs: $installed"
for package in $installed; do
  case "$package" in
    wine* | *mingw* | nasm | zip | googletest | dpkg-dev | xvfb | libgtest-dev | libbenchmark-dev | clang-14 | \
      libfuzzer-14-dev | appstream | desktop-file-utils)
      echo "FAILED: the run command installs $package, which only the tests or the Windows build need" >&2
      failures=$((failures + 1))
      ;;
  esac
done
for package in libglfw3-dev libgtk-3-dev cmake; do
  [[ " $installed " == *" $package "* ]] || {
    echo "FAILED: the run command does not install $package, which the program needs" >&2
    failures=$((failures + 1))
  }
done
builds="$(grep '^cmake ' "$calls" || true)"
echo "CMake: $builds"
[[ "$builds" == *"--preset program"* && "$builds" != *"--preset default"* && "$builds" != *windows* ]] || {
  echo "FAILED: the run command does not build the program preset alone" >&2
  failures=$((failures + 1))
}
((failures == 0))
