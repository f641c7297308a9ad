#!/usr/bin/env bash
# Runs the Windows screen_probe (tests/e2e/programs/screen_probe.cpp) under Wine in a
# tmux pane, where Wine gives it a real console, and checks SaveScreen and
# RestoreScreen there as a user sees them: after each restore the pane (glyphs,
# colours and cursor) is the one that was saved, saves inside saves too, and a text
# written after the restore goes on from the saved cursor in the saved colours and
# wraps inside the saved window. Without tmux it ends with 77, which ctest shows as
# skipped.
set -euo pipefail
probe=$1
not_run="the screen saving in a console"
source "$(dirname "$0")/tmux-scratch.sh"
scripts=$(cd "$(dirname "$0")" && pwd)
run=$scripts/wine-run.sh
failures=0

# The cells of the pane, one row a line, each cell its glyph, a blank and its colours
# as a DOS attribute byte (pane-cells.awk), a tab between cells; cells never drawn are
# blanks in the normal colours.
row_of_cells='
  function blanks_to(n) { for (; n < columns; n++) out = out (n > 0 ? "\t" : "") "  07" }
  { n = split_cells($0); out = ""
    for (k = 1; k <= n; k++) out = out (k > 1 ? "\t" : "") glyph_at[k] " " attr_at[k]
    blanks_to(n); print out; printed++ }
  END { for (; printed < rows; printed++) { out = ""; blanks_to(0); print out } }'
cells() {
  tmux -S "$socket" capture-pane -p -e -N -t screen |
    LC_ALL=C awk -v columns="$columns" -v rows="$rows" -f "$scripts/pane-cells.awk" -f <(printf '%s\n' "$row_of_cells")
}
session=screen
# The cells and, on a last line, the cursor.
shot() {
  cells
  pane_cursor
}

# Waits for the probe to reach step $1 and for the pane to show it, and writes the shot
# then to $probe_dir/$1.shot; if it never comes, the check ends.
step() {
  settle_at_step "$probe_dir/$1" || exit 1
  printf '%s\n' "$shown" > "$probe_dir/$1.shot"
}

# Waits up to ten seconds for the pane to show the shot $2; $1 says what it should
# be. The step before has waited for Wine to finish drawing, so a wrong pane fails
# soon and a run with several wrong ones stays inside ctest's time limit.
expect_shot() {
  local now
  for _ in $(seq 1 100); do
    now=$(shot)
    [ "$now" = "$2" ] && return 0
    sleep 0.1
  done
  echo "The pane is not $1 (row by row: < expected, > shown; the cursor last):"
  diff <(tr '\t' '|' <<<"$2") <(tr '\t' '|' <<<"$now") || true
  failures=$((failures + 1))
}

# One run of the probe in a pane of $1 x $2 with $3 saves inside each other.
check() {
  columns=$1 rows=$2
  local depth=$3 d
  echo "--- a ${columns}x$rows console, $depth save(s) inside each other"
  probe_dir="$work/probe-${columns}x$rows-$depth"
  mkdir "$probe_dir"
  printf '%q %q restore %q %q; echo "done-$?"; sleep 600\n' "$run" "$probe" "$depth" "Z:$probe_dir" \
    > "$probe_dir.sh"
  tmux -S "$socket" -f /dev/null new-session -d -s screen -x "$columns" -y "$rows" "bash $(printf '%q' "$probe_dir.sh")"

  local saved
  step scene
  saved=("$(cat "$probe_dir/scene.shot")")
  for d in $(seq 1 "$depth"); do
    tmux -S "$socket" send-keys -t screen Space
    step "over-$d"
    saved+=("$(cat "$probe_dir/over-$d.shot")")
    if [ "${saved[$d]}" = "${saved[$((d - 1))]}" ]; then
      echo "Drawing over (step over-$d) changed nothing."
      failures=$((failures + 1))
    fi
  done
  for d in $(seq "$depth" -1 1); do
    tmux -S "$socket" send-keys -t screen Space
    step "restored-$d"
    expect_shot "the one saved before step over-$d" "${saved[$((d - 1))]}"
  done

  # The saved window is columns 21 to 50 of rows 6 to 12, its cursor on column 36 of
  # row 7, after the window's text in white on green: the text fills row 7 to the
  # window's edge and goes on in row 8 from column 21, in the colours of the cell
  # before it, and the cursor ends on column 42.
  tmux -S "$socket" send-keys -t screen Space
  step written
  local expected
  expected=$(awk -F '\t' -v OFS='\t' -v text="0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" '
    NR == 7 { colours = substr($35, 2) }
    NR == 7 { for (k = 0; k < 15; k++) $(36 + k) = substr(text, 1 + k, 1) colours }
    NR == 8 { for (k = 0; k < 21; k++) $(21 + k) = substr(text, 16 + k, 1) colours }
    { print }' <<<"${saved[0]}" | sed '$d')
  expect_shot "the saved one with the text in the window" "$expected"$'\n'"41 7"
  tmux -S "$socket" send-keys -t screen Space
  for _ in $(seq 1 600); do
    tmux -S "$socket" capture-pane -p -t screen | grep -q "done-" && break
    sleep 0.1
  done
  if ! tmux -S "$socket" capture-pane -p -t screen | grep -q "done-0"; then
    echo "The probe did not end with exit code 0:"
    tmux -S "$socket" capture-pane -p -t screen
    failures=$((failures + 1))
  fi
  tmux -S "$socket" kill-session -t screen
}

check 80 25 2
check 100 30 1

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "SaveScreen and RestoreScreen in Wine's console: the panes, cursors and the window as saved."
