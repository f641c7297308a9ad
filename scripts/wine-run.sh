#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, with the build directory's own
# prefix (<build>/wineprefix, beside <build>/bin), made on first use. scripts/test.sh
# keeps one wineserver up for the whole run.
set -euo pipefail
program=$1
bin_dir=$(cd "$(dirname "$program")" && pwd)
export WINEPREFIX="${SONVIA_WINEPREFIX:-$(dirname "$bin_dir")/wineprefix}"
export WINEDEBUG=-all
"$(dirname "$0")/wine-prefix.sh"
exec wine "$@"
