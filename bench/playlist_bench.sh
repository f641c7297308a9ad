#!/usr/bin/env bash
# Playlist mode against the I/O floor and against awk. Generates an extended M3U of
# ENTRIES entries (default 1,000,000, about 70 MB), has sonvia scan it and write the
# rename script with COMSPEC set to the empty text (so nothing is renamed), and times
# beside it: cat copying the playlist, and a one-pass awk script doing the same
# conversion with mawk and with gawk. Prints seconds, MB/s and peak memory, then the
# peak memory of sonvia at 10,000 entries against ENTRIES. "TextFile line copy" is the
# floor under sonvia: the same line reading and writing with no conversion. A second
# preview, with the first one's script to check and replace, is timed beside the first.
#
# Then the whole run: a playlist of RUN_FILES entries (default 100,000) in a folder of
# as many files on tmpfs (RUN_DIR, default /dev/shm), renamed by sonvia with its
# interpreter (scan, script, sonvia-cmd, the check of what was done, the delete)
# against the floor, the same renames as a plain loop (rename_floor_bench). Beside it
# what the run is made of: a preview in the full folder (the scan, and the look-up of
# Kalvo.Bat among the files) and sonvia-cmd alone on the same script. RUN_FILES=0
# leaves the whole run out.
#
#   bench/playlist_bench.sh [ENTRIES]      (BUILD_DIR defaults to <repo>/build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
entries=${1:-1000000}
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
# ampersand or an apostrophe, so every step of the conversion has work to do.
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

# The same conversion in awk, one pass: the reference a scripting user would write.
# Bytes as bytes (LC_ALL=C); no UTF-8 care and no byte-26 test, so awk is favoured.
cat > convert.awk <<'EOF'
BEGIN { RS = "\r\n|\r|\n"; print "@Echo Off\r"; read = 0; renamed = 0 }
NR == 1 { next }
{
  read++
  line = substr($0, 1, 255)
  if (substr(line, 1, 8) != "#EXTINF:") next
  if ((getline path) <= 0) path = ""
  path = substr(path, 1, 255)
  if (index(toupper(path), ".MP") == 0) next
  c = index(line, ",")
  title = c ? substr(line, c + 1) : line
  ext = length(path) < 4 ? path : substr(path, length(path) - 3)
  sub(/^[- \240]+/, "", title)
  name = substr(title ext, 1, 255)
  gsub(/[&\/]/, "_", name)
  gsub(/[\001-\037"'*,?\\\240]/, "", name)
  selected = length(name) > length(path)
  if (substr(name, 1, 18) == "Various Artists - ") { name = substr(name, 19); selected = 1 }
  if (substr(name, 1, 10) == "Various - ") { name = substr(name, 11); selected = 1 }
  if (!selected || index(path, "\"")) next
  gsub(/%/, "%%", path); gsub(/%/, "%%", name)
  printf "ren \"%s\" \"%s\"\r\n", path, name
  renamed++
}
END { printf "%d MP3 entries read, %d entries convertable!\n", read, renamed > "/dev/stderr" }
EOF

# measure LABEL COMMAND OUTPUT: runs the shell command once to warm the cache, then three
# times timed, and keeps the fastest (the machine may be busy with other work); sets
# secs (wall clock, shell start included) and kib (the peak resident memory of the
# command itself, from GNU time).
measure() {
  local label=$1 command=$2 output=$3 s k
  rm -f -- "$output"
  bash -c "$command" >/dev/null 2>&1
  secs=
  for _ in 1 2 3; do
    # Each run creates its output anew (emptying the last run's 70 MB file costs the
    # kernel as much as writing it), and starts with nothing left to write back from
    # the run or the file generation before it.
    rm -f -- "$output"
    sync
    local start=$EPOCHREALTIME
    bash -c "exec /usr/bin/time -f '%M' -o time.txt $command" >/dev/null 2>&1
    s=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    read -r k < time.txt
    if [ -z "$secs" ] || awk -v a="$s" -v b="$secs" 'BEGIN { exit !(a < b) }'; then secs=$s kib=$k; fi
  done
  local mbs
  mbs=$(awk -v b="$bytes" -v s="$secs" 'BEGIN { printf "%.0f", (s > 0 ? b / 1e6 / s : 0) }')
  printf "%-28s %8.3f s %8s MB/s %8s KiB peak\n" "$label" "$secs" "$mbs" "$kib"
}

run_sonvia="env COMSPEC= '$sonvia' list.m3u"
copy_cat="cat list.m3u > copy.m3u"
# GNU cat copies inside the kernel (copy_file_range); dd with 64 KiB blocks is the copy
# through the program's own memory that any converting program pays at least.
copy_dd="dd if=list.m3u of=copy.m3u bs=64K status=none"
copy_lines="'$build/bin/line_copy_bench' list.m3u lines.m3u"
run_awk() { echo "env LC_ALL=C $1 -f convert.awk list.m3u > awk.bat"; }

generate "$entries" list.m3u
bytes=$(stat -c %s list.m3u)
echo "playlist: $entries entries, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB"

measure "sonvia (COMSPEC empty)" "$run_sonvia" Kalvo.Bat
sonvia_secs=$secs sonvia_kib=$kib
# The script of each run is left for the next, which checks it and replaces it.
measure "sonvia, script left before" "$run_sonvia" no-such-output
second_secs=$secs
measure "cat (copy)" "$copy_cat" copy.m3u
cat_secs=$secs
measure "dd (read/write copy)" "$copy_dd" copy.m3u
dd_secs=$secs
measure "TextFile line copy" "$copy_lines" lines.m3u
measure "mawk one-pass script" "$(run_awk mawk)" awk.bat
mawk_secs=$secs
if command -v gawk >/dev/null; then
  measure "gawk one-pass script" "$(run_awk gawk)" awk.bat
  cmp -s Kalvo.Bat awk.bat && echo "scripts: sonvia and awk agree byte for byte" || echo "scripts: sonvia and awk DIFFER"
else
  echo "gawk one-pass script: gawk is not installed (apt-get install gawk)"
fi

generate 10000 list.m3u
bytes=$(stat -c %s list.m3u)
measure "sonvia, 10,000 entries" "$run_sonvia" Kalvo.Bat
small_kib=$kib

echo
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
echo "speed-up against mawk: $(ratio "$mawk_secs" "$sonvia_secs")x (target >= 10x)"
echo "time against cat:      $(ratio "$sonvia_secs" "$cat_secs")x (target <= 3x; against dd: $(ratio "$sonvia_secs" "$dd_secs")x)"
echo "peak memory:           $small_kib KiB at 10,000, $sonvia_kib KiB at $entries entries (target < 4096 KiB, the same)"
echo "second preview:        $(ratio "$second_secs" "$sonvia_secs")x the first (its script read up to the first line not of ours, and replaced)"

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
