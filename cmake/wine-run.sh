#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, with the build directory's own
# prefix (<build>/wineprefix, beside <build>/bin). The test script keeps one
# wineserver up for the whole run.
set -e
program=$1
bin_dir=$(cd "$(dirname "$program")" && pwd)
export WINEPREFIX="${SONVIA_WINEPREFIX:-$(dirname "$bin_dir")/wineprefix}"
export WINEDEBUG=-all
if [ ! -d "$WINEPREFIX" ]; then
  wineboot -i >/dev/null 2>&1
fi
exec wine "$@"
