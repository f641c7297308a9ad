#!/usr/bin/env bash
# Compares what a user sees of the console with the stored captures in tests/golden/:
# each scene runs in a tmux pane of its own, natively or under Wine (where Wine gives
# the program a real console), and once it is drawn the pane is read back cell by cell
# with its colours and cursor (scripts/pane-capture.awk) and compared with the capture
# that a hand-checked run made. The same captures hold for both: what the Windows
# console shows must be what the terminal shows, cell for cell. The scenes: the tour at
# 80x25 and 100x30 over a screen full of earlier output, every frame style, the 256
# glyphs, a screen saved and restored over what the screen showed before the program
# and over a child's output, and the read line with UTF-8 typed.
#
#   console-golden.sh native|wine BIN_DIR [--write DIR] [SCENE...]
#
# BIN_DIR holds toolbox-tour and screen_probe (with .exe under Wine). With --write the
# captures go into DIR instead, to be checked by hand and put into tests/golden/.
# SCENEs name the scenes to run (tour_80x25, tour_100x30, frames, glyphs, keep,
# child_keep, line); all of them by default.
# Without tmux it ends with 77, which ctest shows as skipped.
set -euo pipefail
how=$1
bin=$(cd "$2" && pwd)
shift 2
write=""
if [ "${1:-}" = --write ]; then
  write=$(mkdir -p "$2" && cd "$2" && pwd)
  shift 2
fi
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(tour_80x25 tour_100x30 frames glyphs keep child_keep line)
not_run="the stored console captures"
source "$(dirname "$0")/tmux-scratch.sh"
scripts=$(cd "$(dirname "$0")" && pwd)
golden=$(cd "$scripts/../tests/golden" && pwd)
failures=0

case "$how" in
  native) exe="" ;;
  wine)
    exe=.exe
    export WINEPREFIX="${SONVIA_WINEPREFIX:-$(dirname "$bin")/wineprefix}" WINEDEBUG=-all
    "$scripts/wine-prefix.sh"
    ;;
  *) echo "console-golden.sh: native or wine, not $how" >&2; exit 2 ;;
esac

# The shell command of a scene's pane: a clean screen with the cursor at the top, then
# what it shows before the program (PRIOR: none; hashes, a screen and more of #; lines,
# five lines "prior line N"), then the program with its arguments, then a long sleep.
# Under Wine the earlier output comes from cmd.exe in the program's own console: Wine
# knows only what its console was given, and takes the terminal to be blank at first.
pane_command() {
  local prior=$1 program=$2
  shift 2
  local hashes i
  hashes=$(printf '%*s' "$columns" '' | tr ' ' '#')
  printf "printf '\\\\033[H\\\\033[2J'; "
  if [ "$how" = native ]; then
    case "$prior" in
      hashes) printf 'for i in $(seq 1 40); do echo %q; done; ' "$hashes" ;;
      lines) printf 'for i in 1 2 3 4 5; do echo "prior line $i"; done; ' ;;
    esac
    printf '%q ' "$bin/$program" "$@"
  else
    local line="" windows_program
    windows_program=$(winepath -w "$bin/$program$exe" 2>/dev/null)
    case "$prior" in
      hashes) line="(for /l %i in (1,1,40) do @echo $hashes)& " ;;
      lines) for i in 1 2 3 4 5; do line+="echo prior line $i& "; done ;;
    esac
    line+="$windows_program $*"
    printf 'wine cmd /c %q' "$line"
  fi
  printf '; sleep 600\n'
}

session=scene
pane() { tmux -S "$socket" capture-pane -p -e -N -t scene; }
shot() { pane; }
step() { settle_at_step "$probe_dir/$1"; }

# The pane as capture $1 (cells listed in $2, ROW:FIRST-LAST, as "?"): stored with
# --write, else compared with tests/golden/$1.txt.
capture() {
  local name=$1 masks=${2:-} text expected
  text=$(pane | LC_ALL=C awk -v columns="$columns" -v rows="$rows" -v cursor="$(pane_cursor)" -v masks="$masks" \
    -f "$scripts/pane-cells.awk" -f "$scripts/pane-capture.awk")
  if [ -n "$write" ]; then
    printf '%s\n' "$text" > "$write/$name.txt"
    return 0
  fi
  expected=$(grep -v '^#' "$golden/$name.txt")
  if [ "$text" != "$expected" ]; then
    echo "--- $name: the pane is not the stored capture (< stored, > shown):"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$text") || true
    failures=$((failures + 1))
  else
    echo "--- $name: as stored"
  fi
}

# A scene: a pane of $1 x $2 running pane_command's $3 (the prior content) and the
# rest, where the argument DIR stands for the folder the probe writes its steps to.
start() {
  columns=$1 rows=$2
  local prior=$3 arg args=()
  shift 3
  probe_dir=$(mktemp -d "$work/scene-XXXXXX")
  for arg in "$@"; do
    if [ "$arg" != DIR ]; then args+=("$arg")
    elif [ "$how" = native ]; then args+=("$probe_dir")
    else args+=("Z:$probe_dir")
    fi
  done
  pane_command "$prior" "${args[@]}" > "$probe_dir.sh"
  tmux -S "$socket" -f /dev/null new-session -d -s scene -x "$columns" -y "$rows" "bash $(printf '%q' "$probe_dir.sh")"
}
finish() { tmux -S "$socket" kill-session -t scene; }

scene() {
  echo "=== $1"
  # A scene that cannot be drawn is one failure, and the others still run.
  if ! "scene_$1"; then
    failures=$((failures + 1))
    tmux -S "$socket" kill-session -t scene 2>/dev/null || true
  fi
}

# The tour waits at its prompt, the cursor in the brackets; its date changes daily.
tour() {
  start "$1" "$2" hashes toolbox-tour
  settle "32 21" || return 1
  capture "tour-$1x$2" "20:14-45"
  finish
}
scene_tour_80x25() { tour 80 25; }
scene_tour_100x30() { tour 100 30; }

scene_frames() {
  start 80 25 none screen_probe frames DIR
  step frames || return 1
  capture frames
  finish
}

scene_glyphs() {
  start 80 25 none screen_probe glyphs DIR
  step glyphs || return 1
  capture glyphs
  finish
}

# Saved over five earlier lines, drawn over below them, and restored: the lines stay.
scene_keep() {
  start 80 25 lines screen_probe keep DIR
  step drawn || return 1
  capture keep-drawn
  tmux -S "$socket" send-keys -t scene Space
  step restored || return 1
  capture keep-restored
  finish
}

scene_child_keep() {
  start 80 25 none screen_probe child-keep DIR
  step drawn || return 1
  capture child-drawn
  tmux -S "$socket" send-keys -t scene Space
  step restored || return 1
  capture child-restored
  finish
}

# Typed: "Grüßx", a backspace, "e Ødegård" and Enter.
scene_line() {
  start 80 25 none screen_probe line DIR
  step asking || return 1
  tmux -S "$socket" send-keys -t scene -l 'Grüßx'
  tmux -S "$socket" send-keys -t scene BSpace
  tmux -S "$socket" send-keys -t scene -l 'e Ødegård'
  tmux -S "$socket" send-keys -t scene Enter
  step answered || return 1
  capture line-utf8
  finish
}

for name in "${scenes[@]}"; do
  scene "$name"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures capture(s) differ from the stored ones ($how)."
  exit 1
fi
[ -n "$write" ] && echo "Captures written to $write." || echo "Every pane as stored ($how)."
