#!/usr/bin/env bash
# Playlist mode against the I/O floor and against awk. Generates an extended M3U of
# ENTRIES entries (default 1,000,000, about 70 MB), has sonvia scan it and write the
# rename script with COMSPEC set to the empty text (so nothing is renamed), and times
# beside it: cat copying the playlist, and a one-pass awk script doing the same
# conversion with mawk and with gawk. Prints seconds, MB/s and peak memory, then the
# peak memory of sonvia at 10,000 entries against ENTRIES. "TextFile line copy" is the
# floor under sonvia: the same line reading and writing with no conversion.
#
#   bench/playlist_bench.sh [ENTRIES]      (BUILD_DIR defaults to <repo>/build)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
entries=${1:-1000000}
sonvia=$build/bin/sonvia

if [ ! -x "$sonvia" ] || [ ! -x "$build/bin/line_copy_bench" ]; then
  (cd "$root" && cmake --preset default >/dev/null &&
    cmake --build --preset default --target sonvia line_copy_bench >/dev/null)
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
