# Shared by the package tests (sourced): a scratch directory of the test's own, the
# rule for a missing tool, and the bundled example as the playlist a user would try.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sonvia-package-XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# need TOOL PACKAGE: a missing tool skips the test (code 77), or fails it under CI
# (SONVIA_CI=true, as scripts/test.sh decides it), since scripts/deps.sh installs
# PACKAGE there.
need() {
  command -v "$1" >/dev/null && return 0
  if [ "${SONVIA_CI:-}" != true ]; then
    echo "SKIPPED: $1 is not installed (apt-get install $2, or bash scripts/deps.sh as root)" >&2
    exit 77
  fi
  fail "$1 is not installed (CI is set; scripts/deps.sh installs $2)"
}

# package_epoch: the time stamp every entry of a package carries, as dist/cpack-options.cmake
# chooses it: SOURCE_DATE_EPOCH, else the last commit's date, else the changelog's.
package_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif ! git -C "$source_dir" log -1 --format=%ct 2>/dev/null; then
    date -d "$(sed -n 's/^ -- .*>  //p' "$source_dir/dist/changelog" | head -n 1)" +%s
  fi
}

# expect_same WHAT EXPECTED ACTUAL
expect_same() {
  [ "$2" = "$3" ] && return 0
  echo "FAILED: $1" >&2
  diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") >&2 || true
  exit 1
}

# new_sampler [PLAYLIST]: a fresh copy of the bundled example in its own folder, $songs,
# its playlist named PLAYLIST.m3u (sampler.m3u).
sampler_count=0
new_sampler() {
  sampler_count=$((sampler_count + 1))
  songs="$scratch/songs-$sampler_count"
  mkdir "$songs"
  cp -- "$source_dir"/examples/sampler/*.mp3 "$songs"/
  cp -- "$source_dir"/examples/sampler/sampler.m3u "$songs/${1:-sampler}.m3u"
}

# The music files of the example before and after a run, without the playlist.
sampler_before=$(cd "$source_dir/examples/sampler" && ls -1 -- *.mp3)
sampler_after='Ada _ Finn - Open Windows.mp3
Harbour Lights - Fog Horn.mp3
Kestrel - Morning Run.mp3
Mira Vale - Paper Boats.mp3
The Lanterns - Night Train.mp3'

# listing DIR: its names but the playlist's.
listing() { ls -1 "$1" | grep -v '\.m3u$'; }

# expect_renamed DIR WHAT: the example in DIR has its new names and no script is left.
expect_renamed() {
  expect_same "$2: the names after the run" "$sampler_after" "$(listing "$1")"
}

# expect_untouched DIR WHAT: the example in DIR keeps its names; the script stays.
expect_untouched() {
  expect_same "$2: the names after the run" "$(printf '%s\nKalvo.Bat' "$sampler_before" | sort)" "$(listing "$1")"
}
