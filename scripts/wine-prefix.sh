#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX once, for the test run and for every test program
# that scripts/wine-run.sh starts. Callers that come while it is being made wait for it;
# a half-made prefix (an interrupted run) is made again.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must be set}"
ready="$WINEPREFIX/.sonvia-ready"
[ -f "$ready" ] && exit 0
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX/.sonvia-lock"
flock 9
[ -f "$ready" ] && exit 0
if ! WINEDEBUG=-all wineboot -i >/dev/null 2>&1; then
  echo "Could not make the Wine prefix $WINEPREFIX (wineboot -i failed)." >&2
  exit 1
fi
touch "$ready"
