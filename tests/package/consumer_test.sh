#!/usr/bin/env bash
# A program outside the tree uses the installed toolbox: the CMake project consumer/
# (find_package(Sonvia 1.70), Sonvia::toolbox) and the same source built with
# pkg-config's sonvia-toolbox; both print a title line and a Str255 cut. Its own test
# (screen_check) runs on the installed in-memory console, through Sonvia::platform_testing
# and through pkg-config's sonvia-toolbox-testing.
# Usage: consumer_test.sh BUILD_DIR CMAKE CXX LIBDIR
source "$(dirname "$0")/lib.sh"
build=$1 cmake=$2 cxx=$3 libdir=$4
prefix=$scratch/prefix

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# The console is not a terminal here: 80 columns, so the title line is 78 characters.
title="----=[ Sonvia toolbox ]=-"
while [ ${#title} -lt 78 ]; do title+=-; done
expected=$(printf '%s\r\n' "$title" "Str255 keeps 255 of 300 bytes" | od -c)

# configure WANTED DIR: configures the consumer asking for version WANTED.
configure() {
  "$cmake" -S "$here/consumer" -B "$2" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
    -DSONVIA_WANTED="$1" >"$2.log" 2>&1
}

configure 1.70 "$scratch/cmake" || { cat "$scratch/cmake.log" >&2; fail "find_package(Sonvia 1.70)"; }
"$cmake" --build "$scratch/cmake" >"$scratch/cmake-build.log" 2>&1 ||
  { cat "$scratch/cmake-build.log" >&2; fail "building the consumer against Sonvia::toolbox"; }
expect_same "the CMake consumer's output" "$expected" "$("$scratch/cmake/consumer" | od -c)"
# The frame's top row as code page 437 bytes, the prompt answered after a wrong key.
screen_expected=$(printf '\332\304\277 J/N [J]|J|3 tones\n' | od -c)
expect_same "the consumer's own test on the in-memory console" "$screen_expected" "$("$scratch/cmake/screen_check" | od -c)"

# The version file: 1.x up to 1.70 is served, another major version or a later minor is not.
for wanted in 1.0 1.69; do
  configure "$wanted" "$scratch/wants-$wanted" || fail "find_package(Sonvia $wanted) was refused"
done
for wanted in 2.0 1.71; do
  ! configure "$wanted" "$scratch/wants-$wanted" || fail "find_package(Sonvia $wanted) was accepted"
  grep -q 'SonviaConfig.cmake, version: 1.70' "$scratch/wants-$wanted.log" ||
    fail "find_package(Sonvia $wanted) failed for another reason: $(cat "$scratch/wants-$wanted.log")"
done

need pkg-config pkgconf
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
expect_same "pkg-config --modversion" "1.70" "$(pkg-config --modversion sonvia-toolbox)"
# The flags are all a consumer needs: the headers' C++20 and the wrap of main come with
# them (the compiler's own standard may be an older one).
# shellcheck disable=SC2046 # the flags are words
"$cxx" "$here/consumer/main.cpp" -o "$scratch/pc-consumer" $(pkg-config --cflags --libs sonvia-toolbox) ||
  fail "building with pkg-config --cflags --libs sonvia-toolbox"
expect_same "the pkg-config consumer's output" "$expected" "$("$scratch/pc-consumer" | od -c)"
# shellcheck disable=SC2046
"$cxx" -std=c++20 "$here/consumer/screen_check.cpp" -o "$scratch/pc-screen-check" \
  $(pkg-config --cflags --libs sonvia-toolbox-testing) || fail "building with pkg-config --libs sonvia-toolbox-testing"
expect_same "the pkg-config consumer's own test" "$screen_expected" "$("$scratch/pc-screen-check" | od -c)"

# The prefix comes from where the .pc file lies, so a moved tree still builds, and
# what it builds runs.
mv "$prefix" "$scratch/moved"
export PKG_CONFIG_PATH="$scratch/moved/$libdir/pkgconfig"
# shellcheck disable=SC2046
"$cxx" "$here/consumer/main.cpp" -o "$scratch/moved-consumer" $(pkg-config --cflags --libs sonvia-toolbox) ||
  fail "building against a moved install tree"
expect_same "the moved tree's consumer's output" "$expected" "$("$scratch/moved-consumer" | od -c)"
echo "consumer: all checks passed"
