#!/usr/bin/env bash
# Builds sonvia and runs it on the bundled example: a playlist and sample files
# copied into a fresh scratch directory, with the names shown before and after.
#   scripts/example.sh            rename through the interpreter (sonvia-cmd)
#   scripts/example.sh --preview  COMSPEC set to the empty text: nothing is renamed and
#                                 the rename script Kalvo.Bat is shown instead
# SONVIA_JOBS caps the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

preview=false
[ "${1:-}" = "--preview" ] && preview=true

bash scripts/deps.sh

log=$(mktemp "${TMPDIR:-/tmp}/sonvia-example-build-XXXXXX")
trap 'rm -f -- "$log"' EXIT
# step COMMAND...: runs COMMAND with its output in $log. A step that is still running
# after two seconds (the first build takes a minute or so) shows its output from then
# on, as it comes; a step that fails shows all of it.
step() {
  "$@" >"$log" 2>&1 &
  local pid=$! waited=0 shown=false
  while kill -0 "$pid" 2>/dev/null && [ $waited -lt 20 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    shown=true
    tail -n +1 -f -s 0.2 --pid="$pid" "$log"
  fi
  if ! wait "$pid"; then
    $shown || cat "$log" >&2
    echo "example.sh: the build failed: $*" >&2
    exit 1
  fi
}
echo "Building sonvia and sonvia-cmd (preset default, in build/) ..."
step cmake --preset default
step cmake --build --preset default -j "${SONVIA_JOBS:-$(nproc)}" --target sonvia sonvia-cmd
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
