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
run=$(cd "$(dirname "$0")" && pwd)/wine-run.sh
failures=0

# The cells of the pane, one row a line, each cell "glyph foreground background bold
# blink" and a tab between cells: the colour codes of capture-pane -e folded into each
# cell. The terminal's own colours count as 37 on 40 and cells never drawn as blanks
# in them: Wine draws the same screen now one way, now the other.
cells() {
  tmux -S "$socket" capture-pane -p -e -N -t screen | LC_ALL=C awk -v columns="$columns" -v rows="$rows" '
    function reset() { fg = 37; bg = 40; bold = 0; blink = 0 }
    function apply(params,   p, n, k, v) {
      n = split(params, p, ";")
      if (n == 0) reset()
      for (k = 1; k <= n; k++) {
        v = p[k] + 0
        if (v == 0) reset()
        else if (v == 1) bold = 1
        else if (v == 22) bold = 0
        else if (v == 5) blink = 1
        else if (v == 25) blink = 0
        else if (v == 39) fg = 37
        else if (v == 49) bg = 40
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
        else if ((v == 38 || v == 48) && k + 2 <= n) {
          if (v == 38) fg = "5;" p[k + 2]; else bg = "5;" p[k + 2]
          k += 2
        }
      }
    }
    function cell(glyph) {
      out = out (count ? "\t" : "") glyph " " fg " " bg " " bold blink
      count++
    }
    BEGIN { reset() }
    {
      line = $0; out = ""; count = 0; i = 1; size = length(line)
      while (i <= size) {
        c = substr(line, i, 1)
        if (c == "\033" && substr(line, i + 1, 1) == "[") {
          j = i + 2
          while (j <= size && substr(line, j, 1) ~ /[0-9;]/) j++
          if (substr(line, j, 1) == "m") apply(substr(line, i + 2, j - i - 2))
          i = j + 1
          continue
        }
        glyph = c
        for (i++; i <= size && substr(line, i, 1) >= "\200" && substr(line, i, 1) < "\300"; i++)
          glyph = glyph substr(line, i, 1)
        cell(glyph)
      }
      saved_fg = fg; saved_bg = bg; saved_bold = bold; saved_blink = blink
      reset()
      while (count < columns) cell(" ")
      fg = saved_fg; bg = saved_bg; bold = saved_bold; blink = saved_blink
      print out
      printed++
    }
    END {
      reset()
      for (; printed < rows; printed++) {
        out = ""; count = 0
        while (count < columns) cell(" ")
        print out
      }
    }'
}
cursor() { tmux -S "$socket" display-message -p -t screen '#{cursor_x} #{cursor_y}'; }
# The cells and, on a last line, the cursor.
shot() {
  cells
  cursor
}

# Waits up to a minute (Wine draws its console slowly) for the probe to reach step $1
# and writes the shot then to $probe_dir/$1.shot: once the cursor stands where the
# probe says and the pane has stayed the same for three looks in a row. If it never
# comes, it says so on standard error and ends the check.
step() {
  local file="$probe_dir/$1" want same=0 last="" now
  for _ in $(seq 1 600); do
    [ -f "$file" ] && break
    sleep 0.1
  done
  if [ ! -f "$file" ]; then
    echo "The probe did not reach the step $1 within a minute." >&2
    tmux -S "$socket" capture-pane -p -t screen >&2
    exit 1
  fi
  want=$(cat "$file")
  for _ in $(seq 1 600); do
    now=$(shot)
    if [ "$(tail -n 1 <<<"$now")" = "$want" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      if [ "$same" -ge 2 ]; then
        printf '%s\n' "$now" > "$probe_dir/$1.shot"
        return 0
      fi
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
  echo "The pane did not settle at the step $1 (cursor $want) within a minute." >&2
  tmux -S "$socket" capture-pane -p -t screen >&2
  exit 1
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
