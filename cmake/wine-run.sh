#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine: the emulator CMake and ctest put in
# front of every Windows executable (test discovery, the tests themselves).
#
# Usage: wine-run.sh PREFIX_DIR PROGRAM.exe [ARGUMENTS...]
#
# Every run shares one Wine prefix, made on first use under the build tree; making a prefix
# takes many seconds, so parallel first runs wait for the one that makes it. Wine's own
# messages are silenced: the tests compare what the programs write.
set -euo pipefail

prefix="$(realpath -m "$1")"
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
# The 64-bit loader itself: the "wine" front end warns on standard error about the missing
# 32-bit half, which would land in the output the tests compare.
wine=/usr/lib/wine/wine64

if [[ ! -f "$prefix/.pointbridge-ready" ]]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f "$prefix/.pointbridge-ready" ]]; then
    rm -rf "$prefix"
    # Made without a display, so that no service of the new prefix holds on to one.
    (
      unset DISPLAY WAYLAND_DISPLAY
      "$wine" wineboot --init >/dev/null 2>&1 || true
      # No debugger on a crash: a crashing test must end with its exception code, not wait in
      # winedbg for someone to look.
      aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
      "$wine" reg add "$aedebug" /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
      "$wine" reg add "$aedebug" /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1
      "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      wineserver --wait
    )
    touch "$prefix/.pointbridge-ready"
  fi
  flock -u 9
  exec 9>&-
fi

exec "$wine" "$@"
