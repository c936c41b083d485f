#!/usr/bin/env bash
# Writes dist/Pointbridge-VERSION-windows-x64.zip, one folder of the same name holding
# pointbridge.exe and pointbridge-convert.exe from the windows preset, README.txt for users
# (from docs/README-windows.txt), the picture of the window, and the licence texts of every
# library linked into the programs (collected by scripts/setup-windows.sh from their Debian
# source packages and toolchain). Then checks the zip with scripts/check-windows-package.sh.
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
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if [[ -z "$version" ]]; then
  echo "No project version in $build/CMakeCache.txt" >&2
  exit 2
fi
licences="$(sed -n 's/^POINTBRIDGE_WINDOWS_PREFIX:PATH=//p' "$build/CMakeCache.txt")/share/licenses"
if [[ ! -d "$licences" ]]; then
  echo "No licence texts under $licences (run scripts/setup-windows.sh)" >&2
  exit 2
fi

name="Pointbridge-$version-windows-x64"
stage="$(mktemp -d "${TMPDIR:-/tmp}/pointbridge-package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
package="$stage/$name"
mkdir -p "$package/licenses"
for program in app/shell/pointbridge.exe app/convert/pointbridge-convert.exe; do
  x86_64-w64-mingw32-strip -o "$package/$(basename "$program")" "$build/$program"
done
# CR LF, so that every editor Windows has shows the lines.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/README-windows.txt >"$package/README.txt"
cp docs/pointbridge-window.png "$package/pointbridge-window.png"
for library in "$licences"/*/; do
  library_name="$(basename "$library")"
  cp "$library"/* "$package/licenses/" 2>/dev/null
  mv "$package/licenses/copyright" "$package/licenses/$library_name.txt"
done

mkdir -p dist
zip="dist/$name.zip"
rm -f "$zip"
# Fixed times and order: the same sources give the same zip.
find "$stage" -exec touch -h -d "@0" {} +
(cd "$stage" && find "$name" -print | LC_ALL=C sort | zip -q -X -@ "$root/$zip")
bash scripts/check-windows-package.sh "$zip"
echo "Wrote $zip"
unzip -l "$zip" | tail -n +4 | head -n -2
