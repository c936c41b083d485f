#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Pointbridge needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format clang-tidy python3
  libtinyxml2-dev libfmt-dev
  libglfw3-dev libglew-dev libgl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev libxxhash-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth x11-utils xclip xdotool openbox imagemagick libxdamage-dev
  locales-all
)

# shellcheck source=scripts/debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"
install_missing_packages "${packages[@]}"

# The Windows cross toolchain, Wine and the Windows builds of the libraries.
bash "$(dirname "${BASH_SOURCE[0]}")/setup-windows.sh"
