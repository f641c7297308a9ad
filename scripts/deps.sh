#!/usr/bin/env bash
# Makes sure the packages the build needs are installed: `deps.sh` for the native
# build and its tests, `deps.sh --windows` for the Windows cross-build and Wine too.
# Missing ones are installed with apt-get when we are root; otherwise it says which.
set -euo pipefail

packages=(cmake g++ tmux googletest libgtest-dev libbenchmark-dev)
if [ "${1:-}" = "--windows" ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

# Elsewhere than on Debian and its kin we cannot tell; the build will say what it lacks.
command -v dpkg-query >/dev/null || exit 0

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "Please install: ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Please install: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
