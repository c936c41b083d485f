#!/usr/bin/env bash
# Compiles the Windows side of Pointbridge with the MinGW-w64 cross compiler, syntax only:
# every committed source under a windows/ folder, the portable sources the Windows build
# compiles beside them, and each windows/ header on its own. Nothing is linked, so no
# Windows build of the third-party libraries is needed; their Debian headers stand in.
# A developer check, not part of scripts/test.sh.
#
# Usage: scripts/check-windows.sh [file.cpp|file.h ...]   (default: the whole tree)
# WINCHECK_JOBS sets the number of parallel compiles (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

compiler=x86_64-w64-mingw32-g++-posix
compiler_package=g++-mingw-w64-x86-64-posix

# shellcheck source=scripts/debian-packages.sh
source scripts/debian-packages.sh
install_missing_packages "$compiler_package"

work="$(mktemp -d "${TMPDIR:-/tmp}/check-windows.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Only the third-party headers the sources name are exposed, one by one: the rest of
# /usr/include is Linux's and would hide the MinGW headers. GL/gl.h stays MinGW's own, so
# GL/ gets the GLEW headers only.
third_party="$work/include"
mkdir -p "$third_party/GL"
missing_headers=()
link_header() {
  local source="${2:-/usr/include}/$1"
  if [[ -e "$source" ]]; then
    ln -s "$source" "$third_party/$1"
  else
    missing_headers+=("$source")
  fi
}
for header in tinyxml2.h fmt GLFW xxhash.h GL/glew.h GL/wglew.h png.h pngconf.h pnglibconf.h \
  jpeglib.h jerror.h jmorecfg.h webp; do
  link_header "$header"
done
# libjpeg's configuration header is the one architecture-specific header the image code names.
link_header jconfig.h /usr/include/x86_64-linux-gnu
if ((${#missing_headers[@]} > 0)); then
  echo "Missing third-party headers (run scripts/setup.sh): ${missing_headers[*]}" >&2
  exit 2
fi

# The project's warning set (cmake/Warnings.cmake). Strict C++20 mode leaves WIN32 undefined,
# so it is given as the Windows build's CMake gives it.
# The definitions a target's CMakeLists gives its sources are given here too.
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -DWIN32 -DUNICODE -D_UNICODE -DPOINTBRIDGE_WINDOW_CLASS='"Pointbridge"' -I"$root" -isystem "$third_party")

if (($# > 0)); then
  files=("$@")
else
  # Linux implementations, tests, their support and the fuzzers are not part of the Windows
  # programs.
  mapfile -t files < <(git ls-files -- 'app/*.cpp' 'engine/*.cpp' '*/windows/*.h' |
    grep -v -E '(^|/)(tests|testing|fuzz|linux)/' | grep -E '\.cpp$|/windows/[^/]*\.h$')
fi

mkdir -p "$work/logs"
export compiler root work
printf '%s\n' "${flags[@]}" >"$work/flags"

compile_one() {
  local file="$1"
  local log="$work/logs/${file//\//__}.log"
  local -a flags
  mapfile -t flags <"$work/flags"
  local status=0
  if [[ "$file" == *.h ]]; then
    # A header must compile on its own; including it from a stub avoids the
    # "#pragma once in main file" warning.
    printf '#include "%s"\n' "$file" |
      "$compiler" "${flags[@]}" -x c++ - >"$log" 2>&1 || status=$?
  else
    "$compiler" "${flags[@]}" "$root/$file" >"$log" 2>&1 || status=$?
  fi
  # A warning fails the file as an error does: the tree is warning-clean.
  if ((status == 0)) && [[ ! -s "$log" ]]; then
    echo "PASS $file"
  else
    echo "FAIL $file"
  fi
}
export -f compile_one

printf '%s\n' "${files[@]}" | xargs -P "${WINCHECK_JOBS:-4}" -I{} bash -c 'compile_one "$1"' _ {} |
  sort -k2 >"$work/results"

failed=()
passed=0
while read -r verdict file; do
  if [[ "$verdict" == PASS ]]; then
    passed=$((passed + 1))
  else
    failed+=("$file")
  fi
done <"$work/results"

for file in "${failed[@]}"; do
  echo "---- $file"
  cat "$work/logs/${file//\//__}.log"
done

echo
echo "Windows syntax check with $compiler: $passed passed, ${#failed[@]} failed, ${#files[@]} files"
for file in "${failed[@]}"; do
  echo "  FAIL $file"
done
if ((${#failed[@]} > 0)); then
  exit 1
fi

# A whole-tree run also compiles optimised objects, which brings the warnings only the
# optimiser finds (uninitialised values, out-of-bounds accesses), and looks for functions of
# ours that some Windows source calls but only a Linux source defines. Libraries are not
# linked: their symbols and the system's stay undefined on purpose.
missing_symbols=0
if (($# == 0)); then
  mkdir -p "$work/objects" "$work/object-logs"
  object_one() {
    local -a flags
    mapfile -t flags <"$work/flags"
    flags=("${flags[@]/-fsyntax-only/-c}")
    local name="${1//\//__}"
    if ! "$compiler" "${flags[@]}" -O2 "$root/$1" -o "$work/objects/$name.o" \
      >"$work/object-logs/$name.log" 2>&1 || [[ -s "$work/object-logs/$name.log" ]]; then
      echo "---- $1 (optimised object)"
      cat "$work/object-logs/$name.log"
    fi
  }
  export -f object_one
  printf '%s\n' "${files[@]}" | grep -E '\.cpp$' |
    xargs -P "${WINCHECK_JOBS:-4}" -I{} bash -c 'object_one "$1"' _ {} >"$work/object-results"
  if [[ -s "$work/object-results" ]]; then
    cat "$work/object-results"
    echo "Optimised objects: diagnostics above"
    exit 1
  fi
  echo "Optimised objects: no diagnostics"
  nm_tool=x86_64-w64-mingw32-nm
  "$nm_tool" -C --defined-only "$work"/objects/*.o | sed -n -E 's/^[0-9a-f]+ [A-Za-z] //p' | sort -u >"$work/defined"
  "$nm_tool" -C --undefined-only "$work"/objects/*.o | sed -n -E 's/^ +U //p' | sort -u >"$work/undefined"
  comm -23 "$work/undefined" "$work/defined" |
    grep -E '^((vtable|typeinfo|typeinfo name|VTT|guard variable|construction vtable) for )?(engine|vemra)::' \
      >"$work/missing" || true
  missing_symbols=$(wc -l <"$work/missing")
  echo "Symbols of ours used but defined by no Windows-side source: $missing_symbols"
  sed 's/^/  /' "$work/missing"
fi
if ((missing_symbols > 0)); then
  exit 1
fi
echo "All Windows sources compile cleanly."
