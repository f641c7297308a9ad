# Sourced by the scripts that run a program in a tmux pane of their own. Without tmux
# it says what did not run ($not_run) and ends with 77, which ctest shows as skipped
# (under CI, SONVIA_CI=true as scripts/test.sh sets it, where every tool is installed,
# with 1: a failure); otherwise it makes
# a scratch directory $work holding the server's socket $socket, both gone when the
# script ends. The helpers below read the pane of the session $session.
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: $not_run did not run."
  if [ "${SONVIA_CI:-}" = true ]; then exit 1; fi
  exit 77
fi
work=$(mktemp -d)
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The cursor of the pane, "X Y", 0-based.
pane_cursor() { tmux -S "$socket" display-message -p -t "$session" '#{cursor_x} #{cursor_y}'; }

# Waits up to a minute (Wine draws its console slowly) until the pane's cursor stands
# at $1 and `shot` (the caller's reading of the pane) has given the same for three
# looks in a row; that reading is then in $shown. When it never comes: false, with the
# pane on standard error.
settle() {
  local same=0 last="" now
  for _ in $(seq 1 600); do
    now="$(pane_cursor)"$'\n'"$(shot)"
    if [ "$(head -n 1 <<<"$now")" = "$1" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      if [ "$same" -ge 2 ]; then
        shown=$(tail -n +2 <<<"$now")
        return 0
      fi
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
  echo "The pane did not settle with the cursor at $1 within a minute:" >&2
  tmux -S "$socket" capture-pane -p -t "$session" >&2
  return 1
}

# Waits up to a minute for the file $1, where a program writes the cursor it leaves
# once it has drawn a step, then settles on that cursor.
settle_at_step() {
  for _ in $(seq 1 600); do
    [ -f "$1" ] && break
    sleep 0.1
  done
  if [ ! -f "$1" ]; then
    echo "The program did not reach the step $(basename "$1") within a minute:" >&2
    tmux -S "$socket" capture-pane -p -t "$session" >&2
    return 1
  fi
  settle "$(cat "$1")"
}
