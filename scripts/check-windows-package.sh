#!/usr/bin/env bash
# Checks a zip written by scripts/package-windows.sh: its file names, the README for users,
# and that the programs in it need no DLL beyond the ones every Windows has.
#
# Usage: scripts/check-windows-package.sh dist/Pointbridge-VERSION-windows-x64.zip
set -euo pipefail

zip="$1"
fail() {
  echo "check-windows-package: $zip: $*" >&2
  exit 1
}

[[ -f "$zip" ]] || fail "no such file"
name="$(basename "$zip" .zip)"
[[ "$name" =~ ^Pointbridge-[0-9]+\.[0-9]+\.[0-9]+-windows-x64$ ]] ||
  fail "the name is not Pointbridge-VERSION-windows-x64.zip"
version="${name#Pointbridge-}"
version="${version%-windows-x64}"

listing="$(unzip -Z1 "$zip" | LC_ALL=C sort)"
expected="$(printf '%s\n' "$name/" "$name/README.txt" "$name/licenses/" "$name/pointbridge-convert.exe" \
  "$name/pointbridge-window.png" "$name/pointbridge.exe" | LC_ALL=C sort)"
top_level="$(grep -v "^$name/licenses/." <<<"$listing" || true)"
if [[ "$top_level" != "$expected" ]]; then
  fail "holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$top_level") || true)"
fi
licence_files="$(grep "^$name/licenses/." <<<"$listing" || true)"
[[ -n "$licence_files" ]] || fail "holds no licence texts"
if grep -qv '\.txt$' <<<"$licence_files"; then
  fail "holds licence files that are not .txt: $(grep -v '\.txt$' <<<"$licence_files" | tr '\n' ' ')"
fi

unpacked="$(mktemp -d "${TMPDIR:-/tmp}/pointbridge-package-check.XXXXXX")"
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
folder="$unpacked/$name"

readme="$folder/README.txt"
head -n 1 "$readme" | grep -q "^Pointbridge $version for Windows" || fail "README.txt does not start with the version"
grep -q $'\r$' "$readme" || fail "README.txt does not end its lines with CR LF"
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$readme"; then
  fail "README.txt is not plain ASCII text"
fi
for topic in "pointbridge.exe" "pointbridge-convert" "%LOCALAPPDATA%\\pointbridge" "Reporting a problem" \
  "log file" "@VERSION@"; do
  found=0
  grep -qF "$topic" "$readme" && found=1
  if [[ "$topic" == "@VERSION@" ]]; then
    ((found == 0)) || fail "README.txt still holds the placeholder @VERSION@"
  else
    ((found == 1)) || fail "README.txt does not mention $topic"
  fi
done
if grep -qE 'bash |scripts/|cmake' "$readme"; then
  fail "README.txt gives developers' commands"
fi

# The DLLs of Windows itself; the C runtime is the system's msvcrt.
allowed='^(KERNEL32|USER32|GDI32|SHELL32|OLE32|OLEAUT32|ADVAPI32|WINMM|VERSION|OPENGL32|COMDLG32|msvcrt|IMM32|SHLWAPI|UUID)\.dll$'
for program in "$folder"/pointbridge.exe "$folder"/pointbridge-convert.exe; do
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      fail "$(basename "$program") needs $dll, which Windows does not provide"
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
done
echo "check-windows-package: $zip: file list, README.txt and DLLs as expected"
