#!/usr/bin/env bash
# Runs a Windows test program under Wine inside a tmux session, where Wine gives it a
# real console (as it does for every program started from a terminal), then shows the
# program's output and ends with its exit code. Tests that found no console count as
# a failure here: running them is the point. Without tmux it ends with 77, which ctest
# shows as a skipped test.
set -euo pipefail
not_run="the console tests"
source "$(dirname "$0")/tmux-scratch.sh"
{
  printf '%q ' "$(cd "$(dirname "$0")" && pwd)/wine-run.sh" "$@" --gtest_color=no
  printf '\necho $? > %q\nsleep 600\n' "$work/rc"
} > "$work/inner.sh"
tmux -S "$socket" -f /dev/null new-session -d -s console -x 80 -y 25 "bash $(printf '%q' "$work/inner.sh")"
for _ in $(seq 1 3000); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
output=$(tmux -S "$socket" capture-pane -p -J -S - -t console | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
echo "$output"
if [ ! -s "$work/rc" ]; then
  echo "The console tests did not end within five minutes."
  exit 1
fi
if grep -q 'SKIPPED \]' <<<"$output"; then
  echo "Tests were skipped: Wine gave the program no console."
  exit 1
fi
exit "$(cat "$work/rc")"
