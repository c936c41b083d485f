#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Pointbridge for Linux needs; with
# --program only those that building and running the Linux program needs (what
# scripts/run.sh uses). The Windows cross build has its own, scripts/setup-windows.sh.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

program_packages=(
  build-essential cmake ninja-build pkg-config
  libtinyxml2-dev libfmt-dev
  libglfw3-dev libglew-dev libgl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev libxxhash-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libgtk-3-dev
)

test_packages=(
  git clang-format clang-tidy python3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth x11-utils xclip xdotool openbox imagemagick libxdamage-dev libxcomposite-dev
  locales-all
  dpkg-dev file desktop-file-utils appstream groff-base
)

case "${1:-}" in
  --program) packages=("${program_packages[@]}") ;;
  "") packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "Usage: $0 [--program]" >&2
    exit 2
    ;;
esac

# shellcheck source=scripts/debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"
install_missing_packages "${packages[@]}"
