#!/usr/bin/env bash
# Playlist mode against the I/O floor and against awk. Generates an extended M3U of
# ENTRIES entries (default 1,000,000, about 70 MB), has sonvia scan it and write the
# rename script with COMSPEC set to the empty text (a preview: nothing is renamed), and
# times beside it: cat copying the playlist, dd copying it through a program's memory,
# the TextFile line copy (the same line reading and writing with no conversion), and a
# one-pass awk script doing the same conversion with mawk and with gawk. The machine may
# be shared, so the programs run in turns, ROUNDS rounds (default 5), and each keeps its
# fastest run; only the ratios inside one run mean much. Prints seconds, MB/s and peak
# memory, then the goals and whether they were met:
#   - sonvia at most 2.5 times the cat copy;
#   - sonvia at least 12 times faster than mawk doing the same parse of each entry (the
#     awk keeping the run's created names as well is shown beside it, but its hash of a
#     million keys is the slowest part of mawk, which would flatter sonvia);
#   - memory flat: the peak at ENTRIES no more than the peak at 10,000 entries and the
#     one hash (8 bytes) per further ren line that the check against renaming a file
#     twice keeps, with 10% to spare.
# A second preview, with the first one's script to check and replace, is timed beside
# the first.
#
# Then the whole run: a playlist of RUN_FILES entries (default 100,000) in a folder of
# as many files on tmpfs (RUN_DIR, default /dev/shm), renamed by sonvia with its
# interpreter (scan, script, sonvia-cmd, the check of what was done, the delete)
# against the floor, the same renames as a plain loop (rename_floor_bench). Beside it
# what the run is made of: a preview in the full folder (the scan, and the look-up of
# Kalvo.Bat among the files) and sonvia-cmd alone on the same script. RUN_FILES=0
# leaves the whole run out.
#
# With BEFORE_BUILD_DIR set to the build folder of another version, its sonvia and line
# copy run in the same turns and are shown beside, so that a change is judged in one run.
#
#   bench/playlist_bench.sh [ENTRIES]      (BUILD_DIR defaults to <repo>/build, ROUNDS to 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
entries=${1:-1000000}
rounds=${ROUNDS:-5}
sonvia=$build/bin/sonvia

if [ ! -x "$sonvia" ] || [ ! -x "$build/bin/line_copy_bench" ] || [ ! -x "$build/bin/rename_floor_bench" ] ||
  [ ! -x "$build/bin/sonvia-cmd" ]; then
  (cd "$root" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target sonvia sonvia-cmd line_copy_bench rename_floor_bench >/dev/null)
fi
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time): apt-get install time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-bench-XXXXXX")
trap 'rm -rf -- "$work"' EXIT
cd "$work" || exit 1

# An entry of about 70 bytes; a third of the titles carry a Various prefix, some an
# ampersand or an apostrophe, so every step of the conversion has work to do. Every
# entry gets a ren line.
generate() {
  LC_ALL=C mawk -v n="$1" 'BEGIN {
    printf "#EXTM3U\r\n"
    for (i = 1; i <= n; i++) {
      k = i % 3
      artist = k == 0 ? "Various Artists - Band " : k == 1 ? "Simon & Garf " : "Don'"'"'t Stop "
      printf "#EXTINF:215,%s%07d - Song %07d\r\nMusic\\T%07d.mp3\r\n", artist, i, i, i
    }
  }' > "$2"
}

# The same conversion in awk, one pass: the reference a scripting user would write,
# with the rules sonvia keeps for real playlists (URLs, an extension of a dot and four
# letters, a title that ends with its extension, a new name beginning with "." left out
# as on POSIX), and with -v run=1 no file renamed twice by name in its folder. Bytes as
# bytes (LC_ALL=C); no UTF-8 care, no byte-26 test and no folding of "." and ".." in
# folders, so awk is favoured.
cat > convert.awk <<'EOF'
BEGIN { RS = "\r\n|\r|\n"; print "@Echo Off\r"; read = 0; renamed = 0 }
NR == 1 { next }
{
  read++
  line = substr($0, 1, 255)
  if (substr(line, 1, 8) != "#EXTINF:") next
  if ((getline path) <= 0) path = ""
  if (index(toupper(path), ".MP") == 0) next
  c = index(line, ",")
  title = c ? substr(line, c + 1) : line
  n = length(path)
  ext = n < 4 ? path : substr(path, n - 3)
  if (n >= 5 && substr(path, n - 4, 1) == "." && index(ext, ".") == 0) ext = substr(path, n - 4)
  sub(/^[- \240]+/, "", title)
  if (tolower(substr(title, length(title) - length(ext) + 1)) != tolower(ext)) title = title ext
  name = substr(title, 1, 255)
  gsub(/[&\/]/, "_", name)
  gsub(/[\001-\037"'*,?\\\240]/, "", name)
  selected = length(name) > n
  if (substr(name, 1, 18) == "Various Artists - ") { name = substr(name, 19); selected = 1 }
  if (substr(name, 1, 10) == "Various - ") { name = substr(name, 11); selected = 1 }
  if (!selected || path ~ /^[A-Za-z][A-Za-z0-9+.-]+:\/\// || n > 255 || index(path, "\"") || name ~ /^\./) next
  if (run) {
    folder = path
    sub(/[^\/\\]*$/, "", folder)
    gsub(/\\/, "/", folder)
    if (tolower(folder substr(path, length(folder) + 1)) in created) next
    created[tolower(folder name)] = 1
  }
  gsub(/%/, "%%", path); gsub(/%/, "%%", name)
  printf "ren \"%s\" \"%s\"\r\n", path, name
  renamed++
}
END { printf "%d MP3 entries read, %d entries convertable!\n", read, renamed > "/dev/stderr" }
EOF

# run_once NAME COMMAND OUTPUT: runs the shell command once with its output made anew
# (emptying the last run's 70 MB file costs the kernel as much as writing it) and
# nothing left to write back from the run before; keeps its fastest wall-clock seconds
# (shell start included) in best_secs[NAME] and the peak resident memory of the command
# itself (GNU time) in best_kib[NAME].
declare -A best_secs best_kib
run_once() {
  local name=$1 command=$2 output=$3 s k
  rm -f -- "$output"
  sync
  local start=$EPOCHREALTIME
  bash -c "exec /usr/bin/time -f '%M' -o time.txt $command" >/dev/null 2>&1
  s=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
  read -r k < time.txt
  if [ -z "${best_secs[$name]:-}" ] || awk -v a="$s" -v b="${best_secs[$name]}" 'BEGIN { exit !(a < b) }'; then
    best_secs[$name]=$s
    best_kib[$name]=$k
  fi
}

# measure NAME...: a warming run of each, then ROUNDS rounds of one run each in turn,
# every other round in the reverse order: what ran just before (a copy of 70 MB whose
# pages the kernel is still freeing) slows a program, and no program is to have the
# same neighbour each round (an unchanged line copy came out 40% slower in one place
# of the order than in another).
measure() {
  local name i
  for name in "$@"; do bash -c "${commands[$name]}" >/dev/null 2>&1 || true; done
  local order=("$@")
  for ((round = 0; round < rounds; round++)); do
    for ((i = 0; i < ${#order[@]}; i++)); do
      if ((round % 2 == 0)); then name=${order[i]}; else name=${order[${#order[@]} - 1 - i]}; fi
      run_once "$name" "${commands[$name]}" "${outputs[$name]}"
    done
  done
}

show() {
  local mbs
  mbs=$(awk -v b="$bytes" -v s="${best_secs[$1]}" 'BEGIN { printf "%.0f", (s > 0 ? b / 1e6 / s : 0) }')
  printf "%-28s %8.3f s %8s MB/s %8s KiB peak\n" "$2" "${best_secs[$1]}" "$mbs" "${best_kib[$1]}"
}

declare -A commands outputs
commands[sonvia]="env COMSPEC= '$sonvia' list.m3u" outputs[sonvia]=Kalvo.Bat
# Run right after the first, whose script it finds, checks and replaces.
commands[second]=${commands[sonvia]} outputs[second]=no-such-output
commands[cat]="cat list.m3u > copy.m3u" outputs[cat]=copy.m3u
# GNU cat copies inside the kernel (copy_file_range); dd with 64 KiB blocks is the copy
# through the program's own memory that any converting program pays at least.
commands[dd]="dd if=list.m3u of=copy.m3u bs=64K status=none" outputs[dd]=copy.m3u
commands[lines]="'$build/bin/line_copy_bench' list.m3u lines.m3u" outputs[lines]=lines.m3u
commands[mawk]="env LC_ALL=C mawk -f convert.awk list.m3u > awk.bat" outputs[mawk]=awk.bat
commands[mawk_run]="env LC_ALL=C mawk -v run=1 -f convert.awk list.m3u > awk.bat" outputs[mawk_run]=awk.bat
commands[gawk]="env LC_ALL=C gawk -v run=1 -f convert.awk list.m3u > awk.bat" outputs[gawk]=awk.bat
names=(sonvia second cat dd lines mawk mawk_run)
command -v gawk >/dev/null && names+=(gawk)
before=${BEFORE_BUILD_DIR:-}
if [ -n "$before" ]; then
  [ -x "$before/bin/sonvia" ] && [ -x "$before/bin/line_copy_bench" ] ||
    { echo "BEFORE_BUILD_DIR: no bin/sonvia and bin/line_copy_bench in $before" >&2; exit 1; }
  commands[sonvia_before]="env COMSPEC= '$before/bin/sonvia' list.m3u" outputs[sonvia_before]=Kalvo.Bat
  commands[lines_before]="'$before/bin/line_copy_bench' list.m3u lines.m3u" outputs[lines_before]=lines.m3u
  # Each beside its counterpart, so that both have the same neighbours.
  names=(sonvia sonvia_before second cat dd lines lines_before "${names[@]:5}")
fi

generate "$entries" list.m3u
bytes=$(stat -c %s list.m3u)
echo "machine: $(nproc) cores (nproc), $(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "playlist: $entries entries, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB, $rounds rounds"
measure "${names[@]}"
show sonvia "sonvia (COMSPEC empty)"
show second "sonvia, script left before"
[ -n "$before" ] && show sonvia_before "sonvia before"
show cat "cat (copy)"
show dd "dd (read/write copy)"
show lines "TextFile line copy"
[ -n "$before" ] && show lines_before "TextFile line copy before"
show mawk "mawk one-pass script"
show mawk_run "mawk, with created names"
if command -v gawk >/dev/null; then
  show gawk "gawk, with created names"
else
  echo "gawk one-pass script: gawk is not installed (apt-get install gawk)"
fi
env COMSPEC= "$sonvia" list.m3u > sonvia.out 2>&1
count_line=$(grep -a 'entries convertable!' sonvia.out | tr -d '\r')
ren_lines=$(awk '{ print $5 }' <<<"$count_line")
echo "sonvia: $count_line"
bash -c "${commands[mawk_run]}" 2>/dev/null
cmp -s Kalvo.Bat awk.bat && echo "scripts: sonvia and mawk agree byte for byte" || echo "scripts: sonvia and mawk DIFFER"

sonvia_big_secs=${best_secs[sonvia]} sonvia_big_kib=${best_kib[sonvia]} sonvia_before_secs=${best_secs[sonvia_before]:-}
cat_secs=${best_secs[cat]} dd_secs=${best_secs[dd]} mawk_secs=${best_secs[mawk]} second_secs=${best_secs[second]}

generate 10000 list.m3u
bytes=$(stat -c %s list.m3u)
unset 'best_secs[sonvia]'
measure sonvia
show sonvia "sonvia, 10,000 entries"
small_kib=${best_kib[sonvia]}

echo
# verdict TEXT CONDITION: TEXT, then met or MISSED as the awk condition holds.
verdict() { awk "BEGIN { exit !($2) }" && echo "$1: met" || echo "$1: MISSED"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
against_cat=$(ratio "$sonvia_big_secs" "$cat_secs")
against_mawk=$(ratio "$mawk_secs" "$sonvia_big_secs")
memory_goal=$(awk -v k="$small_kib" -v n="$ren_lines" 'BEGIN { printf "%.0f", (k + (n - 10000) * 8 / 1024) * 1.1 }')
was() { [ -n "$before" ] && echo "; before: $1x"; }
verdict "time against cat:    ${against_cat}x (goal: at most 2.5x; against dd: $(ratio "$sonvia_big_secs" "$dd_secs")x$(was "$(ratio "$sonvia_before_secs" "$cat_secs")"))" \
  "$against_cat <= 2.5"
verdict "speed-up against mawk: ${against_mawk}x (goal: at least 12x$(was "$(ratio "$mawk_secs" "$sonvia_before_secs")"))" "$against_mawk >= 12"
verdict "peak memory: $small_kib KiB at 10,000 entries, $sonvia_big_kib KiB at $entries with $ren_lines ren lines (goal: at most $memory_goal KiB, flat but for 8 bytes a ren line)" \
  "$sonvia_big_kib <= $memory_goal"
echo "second preview:      $(ratio "$second_secs" "$sonvia_big_secs")x the first (its script read up to the first line not of ours, and replaced)"

# --- The whole run ---------------------------------------------------------------------

run_files=${RUN_FILES:-100000}
[ "$run_files" -gt 0 ] || exit 0
run_base=$(mktemp -d "${RUN_DIR:-/dev/shm}/sonvia-bench-run-XXXXXX")
trap 'rm -rf -- "$work" "$run_base"' EXIT
cd "$run_base" || exit 1
LC_ALL=C mawk -v n="$run_files" 'BEGIN {
  printf "#EXTM3U\r\n"
  for (i = 1; i <= n; i++) printf "#EXTINF:215,Artist Name - Song Title %07d\r\nT%07d.mp3\r\n", i, i
}' > list.m3u

# fresh_folder DIR: DIR made anew, with the playlist and its RUN_FILES files.
fresh_folder() {
  rm -rf -- "$1"
  mkdir "$1"
  cp list.m3u "$1/"
  (cd "$1" && LC_ALL=C mawk -v n="$run_files" 'BEGIN { for (i = 1; i <= n; i++) printf "T%07d.mp3\n", i }' |
    xargs touch)
}

# seconds COMMAND...: runs it, sets secs to the wall-clock time it took.
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  secs=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
}

# min OLD NEW: the smaller, the first round's NEW when OLD is empty.
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

whole= floor= preview= interpreter=
for _ in 1 2 3; do
  # The floor: a preview writes the same script (and is timed: the scan in a full
  # folder), which the plain loop then carries out.
  fresh_folder floor
  (cd floor && seconds env COMSPEC= "$sonvia" list.m3u && echo "$secs" > ../preview.secs)
  preview=$(min "$preview" "$(cat preview.secs)")
  cp floor/Kalvo.Bat script.bat
  sync
  floor=$(min "$floor" "$(cd floor && "$build/bin/rename_floor_bench" Kalvo.Bat)")
  rm -rf -- floor

  fresh_folder interpreter
  cp script.bat interpreter/Kalvo.Bat
  sync
  (cd interpreter && seconds "$build/bin/sonvia-cmd" /c Kalvo.Bat && echo "$secs" > ../interpreter.secs)
  interpreter=$(min "$interpreter" "$(cat interpreter.secs)")
  rm -rf -- interpreter

  fresh_folder run
  sync
  (cd run && seconds env -u COMSPEC "$sonvia" list.m3u && echo "$secs" > ../run.secs)
  [ ! -e run/Kalvo.Bat ] && [ -e "run/Artist Name - Song Title $(printf %07d "$run_files").mp3" ] ||
    { echo "the whole run did not rename every file" >&2; exit 1; }
  whole=$(min "$whole" "$(cat run.secs)")
  rm -rf -- run
done

echo
echo "whole run: $run_files files in a folder on $(stat -f -c %T "$run_base"), the fastest of 3 rounds"
printf "%-40s %8.3f s\n" "sonvia list.m3u (with sonvia-cmd)" "$whole"
printf "%-40s %8.3f s\n" "the same renames, a plain loop (floor)" "$floor"
printf "%-40s %8.3f s\n" "  of it: a preview in the full folder" "$preview"
printf "%-40s %8.3f s\n" "  of it: sonvia-cmd /c Kalvo.Bat alone" "$interpreter"
printf "%-40s %8.3f s\n" "  the rest: the check, the delete" \
  "$(awk -v w="$whole" -v p="$preview" -v i="$interpreter" 'BEGIN { printf "%.3f", w - p - i }')"
goal=$(awk -v w="$whole" -v f="$floor" 'BEGIN { print (w <= 1.25 * f) ? "met" : "MISSED" }')
echo "whole run against the floor: $(awk -v a="$whole" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')x (goal <= 1.25x: $goal)"
