#!/usr/bin/env bash
# Makes sure the packages the build needs are installed: `deps.sh` for the native
# build and its tests, with `--windows` for the Windows cross-build and Wine too, with
# `--packaging` for the checks of the manual pages and packages (groff, pkg-config,
# lintian, unzip, git), with `--fuzz` for the libFuzzer targets (clang and its fuzzer
# runtime, libclang-rt-dev on Debian 12), with `--bench` for the peers
# bench/directory_bench measures against (perl rename and mmv). Missing ones are
# installed with apt-get when we are
# root; otherwise it says which.
set -euo pipefail

packages=(cmake g++ tmux googletest libgtest-dev libbenchmark-dev)
for option in "$@"; do
  case "$option" in
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64) ;;
    --packaging) packages+=(groff-base pkgconf lintian unzip git) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    --bench) packages+=(rename mmv) ;;
    *) echo "deps.sh: unknown option $option (--windows, --packaging, --fuzz, --bench)" >&2; exit 2 ;;
  esac
done

# Elsewhere than on Debian and its kin we cannot tell; the build will say what it lacks.
command -v dpkg-query >/dev/null || exit 0

missing=()
for p in "${packages[@]}"; do
  case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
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
