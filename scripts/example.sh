#!/usr/bin/env bash
# Builds sonvia and runs it on the bundled example: a playlist and sample files
# copied into a fresh scratch directory, with the names shown before and after.
#   scripts/example.sh            rename through the interpreter (sonvia-cmd)
#   scripts/example.sh --preview  COMSPEC set to the empty text: nothing is renamed and
#                                 the rename script Kalvo.Bat is shown instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

preview=false
[ "${1:-}" = "--preview" ] && preview=true

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target sonvia sonvia-cmd >/dev/null
bin=$root/build/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-example-XXXXXX")
cp -- "$root"/examples/sampler/* "$work"/
cd "$work" || exit 1
echo "Example copied to $work"
echo
echo "Names before:"
ls -1
echo

if $preview; then
  COMSPEC= "$bin/sonvia" sampler
  echo
  echo "Kalvo.Bat, the rename script that the interpreter would run:"
  tr -d '\r' < Kalvo.Bat
else
  # COMSPEC unset: on Linux the tool starts the sonvia-cmd beside it.
  env -u COMSPEC "$bin/sonvia" sampler
fi
echo
echo "Names after:"
ls -1
echo
echo "The scratch directory stays for a look: $work"
