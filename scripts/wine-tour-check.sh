#!/usr/bin/env bash
# Runs the Windows toolbox-tour under Wine in a tmux pane (where Wine gives it a real
# console) and checks what a user sees there: the frames as box-drawing glyphs, the
# shaded frame's colours, the cursor in the prompt, and the prompt taking keys (a
# wrong letter, F1, then n). Without tmux it ends with 77, which ctest shows as skipped.
set -euo pipefail
tour=$1
not_run="the tour in a console"
source "$(dirname "$0")/tmux-scratch.sh"
pane() { tmux -S "$socket" capture-pane -p "$@" -t tour; }
# Waits up to a minute (Wine draws a console slowly) for a text in the pane.
wait_for() {
  for _ in $(seq 1 600); do
    grep -qF -- "$1" <<<"$(pane)" && return 0
    sleep 0.1
  done
  echo "Not shown within a minute: $1"
  pane
  return 1
}
failures=0
expect_line() {
  if ! grep -qF -- "$1" <<<"$(pane)"; then
    echo "Missing from the pane: $1"
    failures=$((failures + 1))
  fi
}
expect_equal() {
  if [ "$2" != "$3" ]; then
    echo "$1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}

printf '%q %q; echo "done-$?"; sleep 600\n' "$(cd "$(dirname "$0")" && pwd)/wine-run.sh" "$tour" > "$work/inner.sh"
tmux -S "$socket" -f /dev/null new-session -d -s tour -x 100 -y 30 "bash $(printf '%q' "$work/inner.sh")"

wait_for "J/N [ ]"
expect_line "╒═══════════════════════════════ toolbox tour ═════════════════════════════════╕"
expect_line "│  ┌── ┌─┐ ┌─┐ │ │ ┬ ┌┐TM"
expect_line "│  VANTORIS Ver 1.0 ■ (c) 22.03.1990 by the Sonvia team"
expect_line "┌─────────────────┐ ╒═════════════════╕ ┌─────────────────┐ ╓─────────────────╖"
expect_line "└─────────────────┘ ╘═════════════════╛ └─────────────────┘ ╙─────────────────╜"
expect_line "Grouped 2.147.483.647"
expect_line " Play a tune (18 seconds)? J/N [ ]"
# The console gets the cursor last, maybe a moment after the prompt's text.
cursor() { tmux -S "$socket" display-message -p -t tour '#{cursor_x} #{cursor_y}'; }
for _ in $(seq 1 100); do
  [ "$(cursor)" = "32 21" ] && break
  sleep 0.1
done
expect_equal "cursor" "32 21" "$(cursor)"
# The shaded frame's top-left corner: the colour codes between the double frame's ╕
# and it must name a grey ground (47) and light blue (94, or 34 in bold).
codes=$(pane -e | sed -n 11p | sed -e 's/.*╕//' -e 's/┌.*//')
if ! grep -q '47' <<<"$codes" || ! grep -qE '94|34' <<<"$codes"; then
  echo "The shaded frame's corner is not light blue on grey:"
  pane -e | sed -n 11p | cat -v
  failures=$((failures + 1))
fi

tmux -S "$socket" send-keys -t tour x
tmux -S "$socket" send-keys -t tour F1
tmux -S "$socket" send-keys -t tour n
wait_for "done-"
expect_line " Play a tune (18 seconds)? J/N [N]"
expect_line " No tune, then."
expect_line "done-0"

if [ "$failures" -ne 0 ]; then
  pane
  exit 1
fi
echo "toolbox-tour in Wine's console: frames, colours, cursor and keys as expected."
