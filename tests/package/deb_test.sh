#!/usr/bin/env bash
# The Debian packages: CPack makes sonvia and sonvia-dev; their fields and contents are
# right, lintian finds no error, and sonvia unpacked into a scratch root (dpkg -x)
# renames the bundled example with the sonvia-cmd beside it.
# Usage: deb_test.sh BUILD_DIR CPACK
source "$(dirname "$0")/lib.sh"
build=$1 cpack=$2
need dpkg-deb dpkg
need readelf binutils

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb=$scratch/packages/sonvia_1.70_${arch}.deb
dev=$scratch/packages/sonvia-dev_1.70_${arch}.deb
[ -f "$deb" ] && [ -f "$dev" ] || fail "cpack made $(ls "$scratch/packages"), not sonvia and sonvia-dev"

# The control fields, package by package.
while read -r package name value; do
  expect_same "$name of $package" "$value" "$(dpkg-deb --field "$scratch/packages/${package}_1.70_${arch}.deb" "$name")"
done <<ROWS
sonvia Package sonvia
sonvia Version 1.70
sonvia Architecture $arch
sonvia Section utils
sonvia Priority optional
sonvia Maintainer Sonvia team <sonvia@example.org>
sonvia Homepage https://sonvia.example.org
sonvia-dev Package sonvia-dev
sonvia-dev Version 1.70
sonvia-dev Architecture $arch
sonvia-dev Section libdevel
sonvia-dev Priority optional
ROWS
# Static programs, static libraries: there is nothing to depend on.
expect_same "Depends of sonvia" "" "$(dpkg-deb --field "$deb" Depends)"
# grep -q after a pipe ends the writer early, which pipefail takes for a failure:
# the outputs are read whole first.
info=$(dpkg-deb --info "$deb")
grep -q '^ Description: gives music files and folders readable names$' <<<"$info" ||
  fail "the description of sonvia: $info"

# contents PACKAGE: "mode owner path" of each file.
contents() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
expect_same "the files of sonvia" "-rwxr-xr-x root/root ./usr/bin/sonvia
-rwxr-xr-x root/root ./usr/bin/sonvia-cmd
-rw-r--r-- root/root ./usr/share/doc/sonvia/LICENSE
-rw-r--r-- root/root ./usr/share/doc/sonvia/README.md
-rw-r--r-- root/root ./usr/share/doc/sonvia/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/sonvia/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/sonvia
-rw-r--r-- root/root ./usr/share/man/man1/sonvia-cmd.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/sonvia.1.gz" "$(contents "$deb")"
dev_files=$(contents "$dev" | awk '{ print $3 }' | grep -v '^\./usr/include/')
expect_same "the files of sonvia-dev but its headers" "./usr/lib/cmake/Sonvia/SonviaConfig.cmake
./usr/lib/cmake/Sonvia/SonviaConfigVersion.cmake
./usr/lib/cmake/Sonvia/SonviaTargets-CONFIG.cmake
./usr/lib/cmake/Sonvia/SonviaTargets.cmake
./usr/lib/libsonvia-platform-testing.a
./usr/lib/libsonvia-platform.a
./usr/lib/libsonvia-toolbox.a
./usr/lib/pkgconfig/sonvia-toolbox-testing.pc
./usr/lib/pkgconfig/sonvia-toolbox.pc
./usr/share/doc/sonvia-dev/changelog.gz
./usr/share/doc/sonvia-dev/copyright" "$(sed 's|SonviaTargets-[a-z]*\.cmake$|SonviaTargets-CONFIG.cmake|' <<<"$dev_files" | sort)"
grep -q ' ./usr/include/sonvia/toolbox/str255.h$' <<<"$(contents "$dev")" || fail "sonvia-dev lacks toolbox/str255.h"

# Unpacked into a scratch root, the programs run from there.
dpkg -x "$deb" "$scratch/root"
for program in sonvia sonvia-cmd; do
  # No program interpreter: statically linked, so the empty Depends is right.
  ! grep -q 'Requesting program interpreter' <<<"$(readelf -l "$scratch/root/usr/bin/$program")" ||
    fail "$program is linked dynamically, and the package declares no Depends"
done
new_sampler
(cd "$songs" && env -u COMSPEC "$scratch/root/usr/bin/sonvia" sampler >"$scratch/run.log") ||
  fail "the unpacked sonvia ended with $?: $(cat "$scratch/run.log")"
expect_renamed "$songs" "the unpacked sonvia"
need groff groff-base
for page in sonvia sonvia-cmd; do
  gzip -dc "$scratch/root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>"$scratch/warnings" &&
    [ ! -s "$scratch/warnings" ] || fail "the packaged $page.1.gz: $(cat "$scratch/warnings")"
done

need lintian lintian
lintian --fail-on error "$deb" "$dev" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian finds errors"; }
cat "$scratch/lintian.log"
echo "Debian packages: all checks passed"
