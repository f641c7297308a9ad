#!/usr/bin/env bash
# Builds and runs every test: the native suite, then the Windows suite (cross-built
# with mingw-w64, run under Wine with its own prefix) when both are installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

# The Windows suite is part of every full run; only where the packages cannot be had
# (no apt-get, not root) does it fall back to the native suite.
bash scripts/deps.sh --windows || bash scripts/deps.sh

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null && command -v flock >/dev/null; then
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  export WINEPREFIX="$root/build-windows/wineprefix" WINEDEBUG=-all
  # One wineserver for the whole run, up before the prefix is made: a program that
  # starts while a server shuts down can fail. A server already up for this prefix
  # (another run) is used as it is and left alone.
  mkdir -p "$WINEPREFIX"
  if wineserver -p60 2>/dev/null; then
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  scripts/wine-prefix.sh
  # Wine's own services start with the first program and live as long as the server.
  # Started here, they hold no pipe of ctest's, which would wait for them to close.
  wine cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  ctest --preset windows -j "$jobs"
else
  echo "Windows suite skipped: mingw-w64 (x86_64-w64-mingw32-g++-posix), wine or flock is not installed."
fi
