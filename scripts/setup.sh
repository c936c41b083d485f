#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Pointbridge needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libtinyxml2-dev libfmt-dev
  libglfw3-dev libglew-dev libgl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libwebp-dev zlib1g-dev libxxhash-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libgtk-3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  locales-all
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_prefix=()
if ((EUID != 0)); then
  sudo_prefix=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_prefix[@]}" apt-get update -qq
"${sudo_prefix[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
