#!/usr/bin/env bash
# The install tree: `cmake --install BUILD --prefix TMP` puts the programs, manual
# pages, documents, headers, libraries and packages where they belong, and the
# installed sonvia renames the bundled example, found through PATH and through a
# symbolic link in another folder, with the sonvia-cmd beside its real file.
# Usage: install_tree_test.sh BUILD_DIR CMAKE CXX LIBDIR
source "$(dirname "$0")/lib.sh"
build=$1 cmake=$2 cxx=$3 libdir=$4
prefix=$scratch/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install"
}

# Everything but the headers, which grow with the toolbox (CONFIG: the build type).
expect_same "the installed files" "bin/sonvia
bin/sonvia-cmd
$libdir/cmake/Sonvia/SonviaConfig.cmake
$libdir/cmake/Sonvia/SonviaConfigVersion.cmake
$libdir/cmake/Sonvia/SonviaTargets-CONFIG.cmake
$libdir/cmake/Sonvia/SonviaTargets.cmake
$libdir/libsonvia-platform-testing.a
$libdir/libsonvia-platform.a
$libdir/libsonvia-toolbox.a
$libdir/pkgconfig/sonvia-toolbox-testing.pc
$libdir/pkgconfig/sonvia-toolbox.pc
share/doc/sonvia/LICENSE
share/doc/sonvia/README.md
share/man/man1/sonvia-cmd.1.gz
share/man/man1/sonvia.1.gz" "$(cd "$prefix" && find . -type f -not -path './include/*' | sed -e 's|^\./||' \
  -e 's|SonviaTargets-[a-z]*\.cmake$|SonviaTargets-CONFIG.cmake|' | sort)"

# Every public header, and only those: each compiles on its own against the tree.
headers=$(cd "$prefix/include/sonvia" && find . -name '*.h' | sed 's|^\./||' | sort)
for h in toolbox/str255.h toolbox/essentials.h toolbox/strings.h toolbox/screen.h platform/console.h platform/virtual/console.h platform/console/virtual/console.h \
         platform/virtual/scoped_install.h platform/file_faults.h platform/virtual/file_faults.h; do
  grep -qx "$h" <<<"$headers" || fail "$h is not installed"
done
for h in platform/raw_file.h platform/win32/windows_api.h toolbox/console_fixture_test.h; do
  ! grep -qx "$h" <<<"$headers" || fail "the private header $h is installed"
done
! grep -q '_test\.h$' <<<"$headers" || fail "a test's header is installed: $(grep '_test\.h$' <<<"$headers")"
[ -z "$(cd "$prefix/include/sonvia" && find . -path './platform/posix*' -o -path './platform/win32*' -o -path './toolbox/testdata*')" ] ||
  fail "a backend or test folder is installed"
echo "$headers" | xargs -P "$(nproc)" -I{} sh -c \
  'printf "#include \"%s\"\n" "$1" | "$2" -std=c++20 -fsyntax-only -I"$3" -x c++ - ||
     { echo "$1 does not compile on its own" >&2; exit 255; }' sh {} "$cxx" "$prefix/include/sonvia" ||
  fail "an installed header needs a header that is not installed"

# By name through PATH, as a user runs it; the interpreter is the installed sonvia-cmd.
new_sampler
(cd "$songs" && env -u COMSPEC PATH="$prefix/bin:$PATH" sonvia sampler >"$scratch/run.log") ||
  fail "sonvia through PATH ended with $?: $(cat "$scratch/run.log")"
expect_renamed "$songs" "sonvia through PATH"

# Through a symbolic link in a folder that holds no sonvia-cmd.
mkdir "$scratch/links"
ln -s "$prefix/bin/sonvia" "$scratch/links/sonvia"
new_sampler
(cd "$songs" && env -u COMSPEC "$scratch/links/sonvia" sampler >"$scratch/run.log") ||
  fail "sonvia through a link ended with $?: $(cat "$scratch/run.log")"
expect_renamed "$songs" "sonvia through a symbolic link"

# A copy has no sonvia-cmd beside it: nothing is renamed, the script stays, and the run
# says so and ends with 1.
mkdir "$scratch/copy"
cp "$prefix/bin/sonvia" "$scratch/copy/sonvia"
new_sampler
status=0
(cd "$songs" && env -u COMSPEC "$scratch/copy/sonvia" sampler >"$scratch/run.log") || status=$?
expect_untouched "$songs" "a copy of sonvia without sonvia-cmd"
expect_same "the exit code of a copy without sonvia-cmd" 1 "$status"
grep -qF "Command interpreter not started (DOS error 2): $scratch/copy/sonvia-cmd - nothing renamed, Kalvo.Bat kept" \
  "$scratch/run.log" || fail "a copy without sonvia-cmd does not say why: $(cat "$scratch/run.log")"

# The preview of the manual page and the README.
new_sampler
(cd "$songs" && COMSPEC= "$prefix/bin/sonvia" sampler >"$scratch/run.log") ||
  fail "the preview ended with $?: $(cat "$scratch/run.log")"
expect_untouched "$songs" "the preview"
grep -q '^ren "01.mp3" "The Lanterns - Night Train.mp3"'$'\r''$' "$songs/Kalvo.Bat" ||
  fail "the preview's Kalvo.Bat lacks the first rename: $(cat "$songs/Kalvo.Bat")"
# The README shows this script whole, as it comes out (but for the CRs).
shown=$(awk '/^The example.s preview leaves this/ { found = 1 } found && /^```/ { if (inside) exit; inside = 1; next }
             inside { print }' "$source_dir/README.md")
expect_same "the preview's Kalvo.Bat as the README shows it" "$shown" "$(tr -d '\r' <"$songs/Kalvo.Bat")"
echo "install tree: all checks passed"
