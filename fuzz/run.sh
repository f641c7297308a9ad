#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs them side by side, each for
# SECONDS (default 30), seeded from fuzz/seeds/<target>/ (our own small seeds and the
# inputs of every fault found so far, replayed first on every run) and from the playlist
# corpus ($SONVIA_PLAYLIST_CORPUS, or shared/corpus/playlists beside the repository),
# which is read where it lies and never copied into the tree.
#
#   bash fuzz/run.sh                     # every target, 30 s each (what the test command runs)
#   bash fuzz/run.sh 3600                # a long run: an hour each
#   bash fuzz/run.sh 600 title_conversion command_line
#
# What a run finds is kept: the corpus it grew in $SONVIA_FUZZ_CORPUS/<target>/ when that
# is set (a long run's corpus, to go on from), a failing input in
# build-fuzz/crashes/<target>/, with the command that replays it. Mend the fault and
# copy the input into fuzz/seeds/<target>/, where every later run meets it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(title_conversion directory_name command_line text_file toolbox_strings
  playlist_encoding)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${SONVIA_JOBS:-$(nproc)}"

corpus=${SONVIA_PLAYLIST_CORPUS:-$root/../shared/corpus/playlists}
[ -d "$corpus" ] || { echo "fuzz: no playlist corpus at $corpus; our own seeds only" >&2; corpus=; }

work=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-fuzz-XXXXXX")
trap 'rm -rf -- "$work"' EXIT

# playlist_seeds TARGET DIR: the corpus cut to the inputs TARGET reads, into DIR.
playlist_seeds() {
  mkdir -p "$2"
  [ -n "$corpus" ] || return 0
  local f n=0
  for f in "$corpus"/*.m3u*; do
    n=$((n + 1))
    case "$1" in
      # Whole playlists: a file's bytes as they are.
      text_file | playlist_encoding) cp -- "$f" "$2/$n" ;;
      # Each entry line with its path line, as a small playlist of its own.
      title_conversion)
        awk -v out="$2/$n-" 'BEGIN { RS = "\r\n|\r|\n" }
          prev ~ /^#EXTINF:/ { print prev > (out NR); print $0 > (out NR); close(out NR) }
          { prev = $0 }' "$f" ;;
      # Each line: names and command lines of every kind.
      directory_name | command_line)
        awk -v out="$2/$n-" 'BEGIN { RS = "\r\n|\r|\n" } NR <= 60 { printf "%s", $0 > (out NR); close(out NR) }' "$f" ;;
    esac
  done
}

# The most of an input each target reads: an entry line and a path line of 258 and
# 256 bytes fit the title target's.
max_len() {
  case "$1" in
    title_conversion) echo 1024 ;;
    text_file | playlist_encoding) echo 8192 ;;
    *) echo 512 ;;
  esac
}

# Every name checked before any target starts, so that a wrong one leaves none running.
for t in "${targets[@]}"; do
  [ -x "build-fuzz/bin/${t}_fuzz" ] || { echo "fuzz: no target $t" >&2; exit 2; }
done

pids=()
for t in "${targets[@]}"; do
  grown=$work/$t/grown
  if [ -n "${SONVIA_FUZZ_CORPUS:-}" ]; then grown=$SONVIA_FUZZ_CORPUS/$t; fi
  mkdir -p "$grown" "$work/$t/artifacts"
  playlist_seeds "$t" "$work/$t/playlists"
  seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds+=("fuzz/seeds/$t")
  "build-fuzz/bin/${t}_fuzz" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/$t/artifacts/" \
    "$grown" "${seeds[@]}" "$work/$t/playlists" >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t/log" | grep -o '[0-9]*$' || true)
    echo "fuzz: $t: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    failed+=("$t")
    mkdir -p "build-fuzz/crashes/$t"
    cp -- "$work/$t/artifacts/"* "build-fuzz/crashes/$t/" 2>/dev/null || true
    echo "fuzz: $t FAILED:" >&2
    grep -v '^#[0-9]' "$work/$t/log" | tail -n 40 >&2
    for a in "build-fuzz/crashes/$t/"*; do
      [ -e "$a" ] && echo "fuzz: input kept: $a (replay: build-fuzz/bin/${t}_fuzz $a)" >&2
    done
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }
