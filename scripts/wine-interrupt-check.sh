#!/usr/bin/env bash
# Runs the Windows sonvia under Wine in a tmux pane (where Wine gives it a console) on a
# playlist that never ends (a link named endless.m3u8 to /dev/zero: the name decides the
# playlist's encoding without a read, and the scan goes on for ever), types Ctrl+C
# once its script is there, and checks that the run deleted the script it was writing
# before it ended: nothing may be left in the next run's way. Without tmux it ends with
# 77, which ctest shows as skipped.
set -euo pipefail
sonvia=$1
not_run="the interrupted scan in a console"
source "$(dirname "$0")/tmux-scratch.sh"
mkdir "$work/run"
ln -s /dev/zero "$work/endless.m3u8"
endless='Z:'$(tr / '\\' <<<"$work/endless.m3u8")
printf 'cd %q && %q %q %q; echo "done-$?"; sleep 600\n' "$work/run" \
  "$(cd "$(dirname "$0")" && pwd)/wine-run.sh" "$sonvia" "$endless" > "$work/inner.sh"
tmux -S "$socket" -f /dev/null new-session -d -s scan -x 100 -y 30 "bash $(printf '%q' "$work/inner.sh")"
pane() { tmux -S "$socket" capture-pane -p -t scan; }

# Wine starts a program slowly: up to a minute for the script to appear.
for _ in $(seq 1 600); do
  [ -e "$work/run/Kalvo.Bat" ] && break
  sleep 0.1
done
if [ ! -e "$work/run/Kalvo.Bat" ]; then
  echo "The scan made no Kalvo.Bat within a minute:"
  pane
  exit 1
fi
tmux -S "$socket" send-keys -t scan C-c
for _ in $(seq 1 600); do
  grep -q 'done-[0-9]' <<<"$(pane)" && break
  sleep 0.1
done
if ! grep -q 'done-[0-9]' <<<"$(pane)"; then
  echo "The run did not end within a minute of Ctrl+C:"
  pane
  exit 1
fi
left=$(ls -A "$work/run")
if [ -n "$left" ]; then
  echo "Left behind by the interrupted scan: $left"
  pane
  exit 1
fi
echo "Ctrl+C during the scan: the script was deleted and the run ended."
