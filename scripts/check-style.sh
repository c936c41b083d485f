#!/usr/bin/env bash
# Fails when a committed C++ source differs from the committed clang-format style, or when
# clang-tidy (the committed .clang-tidy) finds anything in a source that is not a test: the
# Linux sources in the Linux build's compile database, and the Windows sources (every
# windows/ folder's, and the portable ones with code only Windows compiles) in the Windows
# cross build's, read by clang for the MinGW-w64 target with the cross compiler's headers.
#
# Usage: check-style.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
#   BUILD_DIR defaults to build/default, WINDOWS_BUILD_DIR to build/windows; each needs its
#   compile_commands.json (configure the preset first). A WINDOWS_BUILD_DIR of "none" leaves
#   the Windows sources out, for machines without the cross toolchain.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build/default}"
windows_build_dir="${2:-build/windows}"
jobs="${CHECK_STYLE_JOBS:-$(nproc)}"

for tool in clang-format run-clang-tidy; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-style: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 2
    fi
done
for dir in "$build_dir" "$windows_build_dir"; do
    if [[ "$dir" != none && ! -f "$dir/compile_commands.json" ]]; then
        echo "check-style: $dir/compile_commands.json is missing; configure the build first" >&2
        exit 2
    fi
done

mapfile -t all_sources < <(git ls-files '*.cpp' '*.h')
mapfile -t tidy_sources < <(git ls-files '*.cpp' | grep -v -e '/tests/' -e '/windows/')
windows_sources=()
if [[ "$windows_build_dir" != none ]]; then
    mapfile -t windows_sources < <(
        git ls-files '*/windows/*.cpp' | grep -v '/tests/'
        git ls-files '*.cpp' | grep -v -e '/tests/' -e '/windows/' |
            xargs grep -l -E '^\s*#\s*if.*\b(_WIN32|WIN32)\b'
    )
fi

status=0
if ! clang-format --dry-run --Werror "${all_sources[@]}"; then
    echo "check-style: clang-format would change the files above (run clang-format -i on them)" >&2
    status=1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The tests compile with GCC's precompiled GoogleTest header, which clang cannot read; a source
# that a test target compiles again also has its library's entry, and that one is checked.
# For the Windows build the cross compiler is replaced by clang for the same target; clang's
# MinGW driver does not find Debian's POSIX-threads GCC, so the C++ library and the MinGW-w64
# headers are given as the cross compiler searches them, with clang's built-in headers in place
# of GCC's.
compile_database() {
    python3 - "$@" <<'PY'
import json, os, shlex, subprocess, sys
source, target, cross = sys.argv[1], sys.argv[2], len(sys.argv) > 3
entries = [e for e in json.load(open(source)) if "cmake_pch" not in e.get("command", "")]
if cross:
    compiler = shlex.split(entries[0]["command"])[0]
    probe = subprocess.run([compiler, "-x", "c++", "-std=c++20", "-E", "-v", "-"], input="",
                           capture_output=True, text=True, check=True).stderr.splitlines()
    searched = probe[probe.index("#include <...> search starts here:") + 1:probe.index("End of search list.")]
    builtin = subprocess.run([compiler, "-print-file-name=include"], capture_output=True, text=True,
                             check=True).stdout.strip()
    front = ["clang++", "--target=x86_64-w64-mingw32", "-nostdinc++", "-nostdlibinc"]
    for directory in (os.path.normpath(d.strip()) for d in searched):
        if directory not in (os.path.normpath(builtin), os.path.normpath(builtin) + "-fixed"):
            front += ["-isystem", directory]
    for entry in entries:
        entry["command"] = shlex.join(front + shlex.split(entry["command"])[1:])
os.makedirs(os.path.dirname(target), exist_ok=True)
json.dump(entries, open(target, "w"))
PY
}

tidy() {
    local database="$1"
    shift
    run-clang-tidy -p "$database" -j "$jobs" -quiet "${@/#/$PWD/}" >>"$work/tidy.log" 2>&1 || true
}

compile_database "$build_dir/compile_commands.json" "$work/linux/compile_commands.json"
tidy "$work/linux" "${tidy_sources[@]}"
if ((${#windows_sources[@]} > 0)); then
    compile_database "$windows_build_dir/compile_commands.json" "$work/windows/compile_commands.json" cross
    tidy "$work/windows" "${windows_sources[@]}"
fi
if grep -E '(warning|error): ' "$work/tidy.log"; then
    echo "check-style: clang-tidy found the problems above" >&2
    status=1
fi

if [[ "$status" -eq 0 ]]; then
    echo "check-style: ${#all_sources[@]} files formatted, ${#tidy_sources[@]} Linux and" \
        "${#windows_sources[@]} Windows sources clean under clang-tidy"
fi
exit "$status"
