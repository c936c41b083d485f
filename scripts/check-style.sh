#!/usr/bin/env bash
# Fails when a committed C++ source differs from the committed clang-format style, or when
# clang-tidy (the committed .clang-tidy) finds anything in a source that is not a test.
#
# Usage: check-style.sh [BUILD_DIR]   (default build/default; it needs compile_commands.json)
# Windows-only sources are left to scripts/check-windows.sh: the Linux build does not compile them.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build/default}"
jobs="${CHECK_STYLE_JOBS:-$(nproc)}"

for tool in clang-format run-clang-tidy; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-style: $tool is missing (scripts/setup.sh installs it)" >&2
        exit 2
    fi
done
if [[ ! -f "$build_dir/compile_commands.json" ]]; then
    echo "check-style: $build_dir/compile_commands.json is missing; configure the build first" >&2
    exit 2
fi

mapfile -t all_sources < <(git ls-files '*.cpp' '*.h')
mapfile -t tidy_sources < <(git ls-files '*.cpp' | grep -v -e '/tests/' -e '/windows/')

status=0
if ! clang-format --dry-run --Werror "${all_sources[@]}"; then
    echo "check-style: clang-format would change the files above (run clang-format -i on them)" >&2
    status=1
fi

tidy_log="$(mktemp)"
tidy_database="$(mktemp -d)"
trap 'rm -rf "$tidy_log" "$tidy_database"' EXIT
# The tests compile with GCC's precompiled GoogleTest header, which clang cannot read; a source
# that a test target compiles again also has its library's entry, and that one is checked.
python3 - "$build_dir/compile_commands.json" "$tidy_database/compile_commands.json" <<'PY'
import json, sys
entries = json.load(open(sys.argv[1]))
json.dump([e for e in entries if "cmake_pch" not in e.get("command", "")], open(sys.argv[2], "w"))
PY
run-clang-tidy -p "$tidy_database" -j "$jobs" -quiet "${tidy_sources[@]/#/$PWD/}" >"$tidy_log" 2>&1 || true
if grep -E '(warning|error): ' "$tidy_log"; then
    echo "check-style: clang-tidy found the problems above" >&2
    status=1
fi

if [[ "$status" -eq 0 ]]; then
    echo "check-style: ${#all_sources[@]} files formatted, ${#tidy_sources[@]} sources clean under clang-tidy"
fi
exit "$status"
