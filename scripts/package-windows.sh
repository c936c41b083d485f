#!/usr/bin/env bash
# Writes dist/pointbridge-windows-x64.zip: pointbridge.exe and pointbridge-convert.exe from the
# windows preset, the README, and the licence texts of every library linked into them
# (collected by scripts/setup-windows.sh from their Debian source packages and toolchain).
# The programs are linked statically and need no DLL beyond the system's.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/setup-windows.sh

jobs="$(nproc)"
if ((jobs > 4)); then
  jobs=4
fi
cmake --preset windows >/dev/null
cmake --build --preset windows --target pointbridge pointbridge-convert --parallel "$jobs"

build="$root/build/windows"
licences="$(sed -n 's/^POINTBRIDGE_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")/share/licenses"
if [[ ! -d "$licences" ]]; then
  echo "No licence texts under $licences (run scripts/setup-windows.sh)" >&2
  exit 2
fi

stage="$(mktemp -d "${TMPDIR:-/tmp}/pointbridge-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
package="$stage/pointbridge-windows-x64"
mkdir -p "$package/licenses"
for program in app/shell/pointbridge.exe app/convert/pointbridge-convert.exe; do
  x86_64-w64-mingw32-strip -o "$package/$(basename "$program")" "$build/$program"
done
cp README.md "$package/README.md"
for library in "$licences"/*/; do
  name="$(basename "$library")"
  cp "$library"/* "$package/licenses/" 2>/dev/null
  mv "$package/licenses/copyright" "$package/licenses/$name.txt"
done

# Nothing but the system's DLLs may be needed at run time.
allowed='^(KERNEL32|USER32|GDI32|SHELL32|OLE32|OLEAUT32|ADVAPI32|WINMM|VERSION|OPENGL32|COMDLG32|msvcrt|IMM32|SHLWAPI|UUID)\.dll$'
for program in "$package"/*.exe; do
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      echo "$(basename "$program") needs $dll, which Windows does not provide" >&2
      exit 1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
done

mkdir -p dist
rm -f dist/pointbridge-windows-x64.zip
(cd "$stage" && zip -q -r -X "$root/dist/pointbridge-windows-x64.zip" pointbridge-windows-x64)
echo "Wrote dist/pointbridge-windows-x64.zip"
unzip -l dist/pointbridge-windows-x64.zip | tail -n +4 | head -n -2
