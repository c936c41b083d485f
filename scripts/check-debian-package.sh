#!/usr/bin/env bash
# Makes the Debian package from a built tree and checks it as a user's machine would see it:
# unpacked into a scratch root, the converter it installed turns each sample export into its
# golden file, its desktop entry and AppStream data pass their validators, and everything
# the desktop looks for is where it looks.
#   check-debian-package.sh BUILD_DIR SAMPLES_DIR VERSION APP_ID WINDOW_CLASS
# CPACK names the cpack to use (the build's own, from ctest); cpack from the PATH otherwise.
set -euo pipefail

if (($# != 5)); then
  echo "Usage: $0 BUILD_DIR SAMPLES_DIR VERSION APP_ID WINDOW_CLASS" >&2
  exit 2
fi
build="$1"
samples="$2"
version="$3"
app_id="$4"
window_class="$5"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

if ! (cd "$build" && "${CPACK:-cpack}" -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAILED: cpack could not make the package" >&2
  exit 1
fi
deb="$scratch/out/pointbridge_${version}_amd64.deb"
if [[ ! -f "$deb" ]]; then
  echo "FAILED: no $(basename "$deb"); cpack wrote: $(cd "$scratch/out" && ls ./*.deb 2>/dev/null)" >&2
  exit 1
fi
echo "Made $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# dpkg-shlibdeps writes the dependencies from the libraries the programs link; a few that
# both programs or the window certainly link stand for the rest.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libglfw3 libtinyxml2; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

for program in pointbridge pointbridge-convert; do
  [[ -x "$root/usr/bin/$program" ]] || fail "usr/bin/$program is not installed"
done

converter="$root/usr/bin/pointbridge-convert"
for export in dkp-history loot-history; do
  for kind in clipboard describe; do
    options=(--names "$samples/names.csv")
    [[ "$kind" == describe ]] && options+=(--describe)
    if ! "$converter" "${options[@]}" "$samples/$export.xml" >"$scratch/$export.$kind" 2>"$scratch/stderr"; then
      cat "$scratch/stderr" >&2
      fail "the installed converter failed on $export.xml (${options[*]})"
    elif ! cmp -s "$scratch/$export.$kind" "$samples/$export.$kind"; then
      fail "the installed converter's output for $export.xml differs from $export.$kind"
    fi
  done
done

desktop_entry="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
if [[ -f "$desktop_entry" ]]; then
  desktop-file-validate "$desktop_entry" || fail "desktop-file-validate refused $app_id.desktop"
  grep -qx "StartupWMClass=$window_class" "$desktop_entry" ||
    fail "$app_id.desktop does not name the window's class $window_class"
  grep -qx "Icon=$app_id" "$desktop_entry" || fail "$app_id.desktop does not name the icon $app_id"
  grep -qx "Exec=pointbridge" "$desktop_entry" || fail "$app_id.desktop does not start pointbridge"
else
  fail "usr/share/applications/$app_id.desktop is not installed"
fi
if [[ -f "$metainfo" ]]; then
  appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli refused $app_id.metainfo.xml"
else
  fail "usr/share/metainfo/$app_id.metainfo.xml is not installed"
fi

for side in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${side}x${side}/apps/$app_id.png"
  if [[ ! -f "$icon" ]]; then
    fail "no ${side}x${side} icon in the hicolor theme"
  elif [[ "$(file -b "$icon")" != "PNG image data, $side x $side, 8-bit/color RGBA, non-interlaced" ]]; then
    fail "the ${side}x${side} icon is $(file -b "$icon")"
  fi
done

manual_page="$root/usr/share/man/man1/pointbridge-convert.1.gz"
if [[ -f "$manual_page" ]]; then
  # groff names every construct it cannot set; a clean page gives no message at all.
  messages="$(zcat "$manual_page" | groff -man -Tutf8 -ww -z 2>&1)"
  [[ -z "$messages" ]] || fail "the manual page gives groff warnings: $messages"
else
  fail "usr/share/man/man1/pointbridge-convert.1.gz is not installed"
fi
[[ -f "$root/usr/share/doc/pointbridge/pointbridge-window.png" ]] || fail "the screenshot is not installed"

if ((failures > 0)); then
  echo "$failures check(s) of the package failed" >&2
  exit 1
fi
echo "The package installs and checks out"
