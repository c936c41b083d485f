# shellcheck shell=bash
# Sourced by the scripts that need Debian packages: install_missing_packages PACKAGE...
# installs those not yet installed (with sudo when not root) and does nothing when all are.

install_missing_packages() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} == 0)); then
    return 0
  fi

  echo "Installing: ${missing[*]}"
  local sudo_prefix=()
  if ((EUID != 0)); then
    sudo_prefix=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_prefix[@]}" apt-get update -qq
  "${sudo_prefix[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
