# Sourced by the scripts that run a program in a tmux pane of their own. Without tmux
# it says what did not run ($not_run) and ends with 77, which ctest shows as skipped;
# otherwise it makes a scratch directory $work holding the server's socket $socket,
# both gone when the script ends.
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: $not_run did not run."
  exit 77
fi
work=$(mktemp -d)
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
