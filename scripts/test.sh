#!/usr/bin/env bash
# Builds and runs every test: the native suite, then the Windows suite (cross-built
# with mingw-w64, run under Wine with its own prefix) when both are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  export WINEPREFIX="$root/build-windows/wineprefix" WINEDEBUG=-all
  if [ ! -d "$WINEPREFIX" ]; then
    wineboot -i >/dev/null 2>&1
  fi
  # One wineserver for the whole run: calls made while a server shuts down can fail.
  wineserver -p60
  trap 'wineserver -k 2>/dev/null || true' EXIT
  ctest --preset windows -j "$jobs"
else
  echo "Windows suite skipped: mingw-w64 (x86_64-w64-mingw32-g++-posix) or wine is not installed."
  echo "Install them with: apt-get install g++-mingw-w64-x86-64-posix wine wine64"
fi
