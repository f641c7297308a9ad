#!/usr/bin/env bash
# The packages are reproducible: the tree copied into two folders of different names
# and lengths, each copy built in a build folder of its own (only what the packages
# hold, both at once) and packed, gives packages of the same bytes. The copies hold no
# git history, so both take their time stamp from dist/changelog.
# Usage: reproducible_test.sh GENERATOR CMAKE CPACK [CMAKE ARGUMENTS...]
#   GENERATOR is DEB (sonvia and sonvia-dev) or ZIP (the Windows .zip; the arguments
#   then name the toolchain file).
source "$(dirname "$0")/lib.sh"
generator=$1 cmake=$2 cpack=$3
shift 3
need git git

# The files of the tree as a checkout has them: tracked ones and new ones not ignored.
files=$(cd "$source_dir" && git ls-files --cached --others --exclude-standard -z | tr '\0' '\n')
[ -n "$files" ] || fail "git lists no files in $source_dir"
folders=("$scratch/a/src" "$scratch/second-copy/sonvia-source")
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  (cd "$source_dir" && tr '\n' '\0' <<<"$files" | xargs -0 cp --parents -t "$folder")
done

# Two builds side by side share the jobs the run allows.
jobs=${SONVIA_JOBS:-$(nproc)}
jobs=$(((jobs + 1) / 2))
# build_and_pack FOLDER [CMAKE ARGUMENTS...]
build_and_pack() {
  local folder=$1 build=$1/../build
  shift
  "$cmake" -S "$folder" -B "$build" -DSONVIA_BUILD_TESTS=OFF -DSONVIA_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$build.log" 2>&1 &&
    "$cmake" --build "$build" -j "$jobs" >>"$build.log" 2>&1 &&
    (cd "$build" && "$cpack" -G "$generator" -B "$build/packages" >>"$build.log" 2>&1) ||
    { cat "$build.log" >&2; return 1; }
}
pids=()
for folder in "${folders[@]}"; do
  build_and_pack "$folder" "$@" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || fail "building and packing a copy of the tree"
done

one=${folders[0]}/../build/packages
other=${folders[1]}/../build/packages
packages=$(cd "$one" && ls -- *.deb *.zip 2>/dev/null || true)
[ -n "$packages" ] || fail "cpack -G $generator made no package"
expect_same "the packages of the two builds" "$packages" "$(cd "$other" && ls -- *.deb *.zip 2>/dev/null || true)"
while read -r package; do
  cmp -s "$one/$package" "$other/$package" && continue
  # Say where they differ, as far as the tools here can tell.
  if [ "$generator" = DEB ]; then
    for side in one other; do
      dpkg-deb --raw-extract "${!side}/$package" "$scratch/$side-tree"
    done
    diff -r "$scratch/one-tree" "$scratch/other-tree" >&2 || true
  fi
  fail "$package differs between the two builds"
done <<<"$packages"
echo "reproducible: $(echo $packages) the same from both folders"
