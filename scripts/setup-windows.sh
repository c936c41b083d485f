#!/usr/bin/env bash
# Installs the Windows cross toolchain and Wine, and builds the third-party libraries the
# Windows programs link statically, from Debian's own source packages, into a cache prefix
# outside the work tree. The prefix is keyed by the source versions and this script, so a
# second run with nothing changed only checks and returns.
#
# The prefix lands in ${POINTBRIDGE_WINDOWS_CACHE:-~/.cache/pointbridge-windows}/deps-KEY,
# with the link "current" beside it that cmake/toolchains/mingw-w64-x86_64.cmake reads.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 nasm dpkg-dev googletest
  cmake ninja-build pkg-config zip xvfb xauth
)

# shellcheck source=scripts/debian-packages.sh
source scripts/debian-packages.sh
install_missing_packages "${packages[@]}"

apt_get() {
  local sudo_prefix=()
  if ((EUID != 0)); then
    sudo_prefix=(sudo)
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Source packages, and the toolchain's licence texts that ship with the programs.
sources=(tinyxml2 glfw3 glew libpng1.6 libjpeg-turbo libwebp fmtlib xxhash)

source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}

# A copy of the machine's own Debian entries with their type set to deb-src: the same
# mirrors, suites and keys the machine already trusts.
enable_source_packages() {
  if [[ -n "$(source_versions tinyxml2)" ]]; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/pointbridge-deb-src.sources
  local sudo_prefix=()
  if ((EUID != 0)); then
    sudo_prefix=(sudo)
  fi
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed -E 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_prefix[@]}" tee "$list" >/dev/null
  elif [[ -f /etc/apt/sources.list ]]; then
    list=/etc/apt/sources.list.d/pointbridge-deb-src.list
    sed -n -E 's/^deb( |\t)/deb-src\1/p' /etc/apt/sources.list |
      "${sudo_prefix[@]}" tee "$list" >/dev/null
  else
    echo "No Debian sources entry to copy for source packages" >&2
    exit 2
  fi
  apt_get update -qq
}

enable_source_packages

cache="${POINTBRIDGE_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pointbridge-windows}"
mkdir -p "$cache"

version_list=""
for name in "${sources[@]}"; do
  versions="$(source_versions "$name" | tr '\n' ' ')"
  if [[ -z "$versions" ]]; then
    echo "apt-cache knows no source package $name" >&2
    exit 2
  fi
  version_list+="$name $versions"$'\n'
done
version_list+="googletest $(dpkg-query -W -f='${Version}' googletest)"$'\n'
version_list+="compiler $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"$'\n'
key="$( (
  printf '%s' "$version_list"
  cat scripts/setup-windows.sh cmake/toolchains/mingw-w64-x86_64.cmake
) | sha256sum | cut -c1-16)"
prefix="$cache/deps-$key"

if [[ -f "$prefix/.complete" ]]; then
  ln -sfn "deps-$key" "$cache/current"
  exit 0
fi

echo "Building the Windows libraries into $prefix"
work="$(mktemp -d "$cache/build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# apt-get source hands the download to the _apt user, which must be able to enter the folder.
chmod 755 "$work"
rm -rf "$prefix"
mkdir -p "$prefix/share/licenses"

jobs="$(nproc)"
if ((jobs > 4)); then
  jobs=4
fi

# Debian's newest security revision can be listed before its files are served; an older
# listed version (the main suite's) is then fetched instead.
fetch_source() {
  local name="$1" version
  for version in $(source_versions "$name"); do
    if (cd "$work" && apt_get source -qq "$name=$version" >"$work/fetch-$name.log" 2>&1); then
      find "$work" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1
      return 0
    fi
  done
  cat "$work/fetch-$name.log" >&2
  echo "apt-get source $name failed for every listed version" >&2
  exit 2
}

# cmake_build NAME SOURCE_DIR [CMAKE OPTIONS...]: a static Release build installed into the
# prefix, with the package's licence statement beside it.
cmake_build() {
  local name="$1" source_dir="$2"
  shift 2
  echo "  $name"
  cmake -S "$source_dir" -B "$work/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DPOINTBRIDGE_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF \
    "$@" >"$work/$name-configure.log" 2>&1 || {
    cat "$work/$name-configure.log" >&2
    exit 1
  }
  cmake --build "$work/build-$name" --parallel "$jobs" >"$work/$name-build.log" 2>&1 || {
    tail -n 60 "$work/$name-build.log" >&2
    exit 1
  }
  cmake --install "$work/build-$name" >"$work/$name-install.log" 2>&1
}

keep_licence() {
  mkdir -p "$prefix/share/licenses/$1"
  cp "$2" "$prefix/share/licenses/$1/"
}

build_source_package() {
  local name="$1"
  shift
  local dir
  dir="$(fetch_source "$name")"
  keep_licence "$name" "$dir/debian/copyright"
  case "$name" in
    glew) cmake_build "$name" "$dir/build/cmake" -DBUILD_UTILS=OFF ;;
    xxhash) cmake_build "$name" "$dir/cmake_unofficial" -DXXHASH_BUILD_XXHSUM=OFF ;;
    *) cmake_build "$name" "$dir" "$@" ;;
  esac
}

build_source_package tinyxml2 -Dtinyxml2_BUILD_TESTING=OFF
build_source_package fmtlib -DFMT_TEST=OFF -DFMT_DOC=OFF
build_source_package glfw3 -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
build_source_package glew
build_source_package xxhash
build_source_package libpng1.6 -DPNG_SHARED=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
build_source_package libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
build_source_package libwebp -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
  -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
  -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF
# Debian's googletest package installs the sources it is built from.
cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON

keep_licence zlib /usr/share/doc/libz-mingw-w64-dev/copyright
keep_licence mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
keep_licence gcc-runtime /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright

printf '%s' "$version_list" >"$prefix/versions.txt"
touch "$prefix/.complete"
ln -sfn "deps-$key" "$cache/current"
echo "Windows libraries ready in $prefix"
