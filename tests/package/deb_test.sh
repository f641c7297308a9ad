#!/usr/bin/env bash
# The Debian packages: CPack makes sonvia and sonvia-dev; their fields and contents are
# right (the libraries in the multiarch folder, everything stripped, every entry dated
# from SOURCE_DATE_EPOCH or the last commit), lintian finds no tag that is not
# overridden, and sonvia unpacked into a scratch root (dpkg -x) renames the bundled
# example with the sonvia-cmd beside it.
# Usage: deb_test.sh BUILD_DIR CPACK MULTIARCH
source "$(dirname "$0")/lib.sh"
build=$1 cpack=$2 multiarch=$3
need dpkg-deb dpkg
need readelf binutils

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
arch=$(dpkg --print-architecture)
deb=$scratch/packages/sonvia_1.70-1_${arch}.deb
dev=$scratch/packages/sonvia-dev_1.70-1_${arch}.deb
[ -f "$deb" ] && [ -f "$dev" ] || fail "cpack made $(ls "$scratch/packages"), not sonvia and sonvia-dev 1.70-1"

# The control fields, package by package.
while read -r package name value; do
  expect_same "$name of $package" "$value" "$(dpkg-deb --field "$scratch/packages/${package}_1.70-1_${arch}.deb" "$name")"
done <<ROWS
sonvia Package sonvia
sonvia Version 1.70-1
sonvia Architecture $arch
sonvia Section utils
sonvia Priority optional
sonvia Maintainer Sonvia team <sonvia@example.org>
sonvia Homepage https://sonvia.example.org
sonvia-dev Package sonvia-dev
sonvia-dev Version 1.70-1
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
# The runtimes inside the static programs, by their source packages and the versions
# installed here.
glibc=$(dpkg-query -W -f='${source:Version}' "libc6-dev:$arch")
static_built_using=$(dpkg-deb --field "$deb" Static-Built-Using)
[[ $static_built_using =~ ^gcc-[0-9]+\ \(=\ [^\)]+\),\ glibc\ \(=\ ([^\)]+)\)$ ]] ||
  fail "Static-Built-Using of sonvia names not gcc and glibc: $static_built_using"
expect_same "glibc's version in Static-Built-Using" "$glibc" "${BASH_REMATCH[1]}"
expect_same "Built-Using of sonvia" "glibc (= $glibc)" "$(dpkg-deb --field "$deb" Built-Using)"
expect_same "Static-Built-Using of sonvia-dev, whose libraries hold no runtime" "" \
  "$(dpkg-deb --field "$dev" Static-Built-Using)"

# contents PACKAGE: "mode owner path" of each file.
contents() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3; }
expect_same "the files of sonvia" "-rwxr-xr-x root/root ./usr/bin/sonvia
-rwxr-xr-x root/root ./usr/bin/sonvia-cmd
-rw-r--r-- root/root ./usr/share/doc/sonvia/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/sonvia/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/sonvia/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/sonvia
-rw-r--r-- root/root ./usr/share/man/man1/sonvia-cmd.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/sonvia.1.gz" "$(contents "$deb")"
dev_files=$(contents "$dev" | awk '{ print $3 }' | grep -v '^\./usr/include/')
lib=./usr/lib/$multiarch
expect_same "the files of sonvia-dev but its headers" "$lib/cmake/Sonvia/SonviaConfig.cmake
$lib/cmake/Sonvia/SonviaConfigVersion.cmake
$lib/cmake/Sonvia/SonviaTargets-CONFIG.cmake
$lib/cmake/Sonvia/SonviaTargets.cmake
$lib/libsonvia-platform-testing.a
$lib/libsonvia-platform.a
$lib/libsonvia-toolbox.a
$lib/pkgconfig/sonvia-toolbox-testing.pc
$lib/pkgconfig/sonvia-toolbox.pc
./usr/share/doc/sonvia-dev/changelog.Debian.gz
./usr/share/doc/sonvia-dev/copyright
./usr/share/lintian/overrides/sonvia-dev" "$(sed 's|SonviaTargets-[a-z]*\.cmake$|SonviaTargets-CONFIG.cmake|' <<<"$dev_files" | sort)"
grep -q ' ./usr/include/sonvia/toolbox/str255.h$' <<<"$(contents "$dev")" || fail "sonvia-dev lacks toolbox/str255.h"

# Every member and every entry is dated from the one time stamp.
epoch=$(package_epoch)
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
for package in "$deb" "$dev"; do
  dates=$(dpkg-deb --fsys-tarfile "$package" | TZ=UTC tar -tv --full-time --utc | awk '{ print $4, $5 }' | sort -u)
  expect_same "the dates of the entries of $(basename "$package")" "$stamp" "$dates"
  expect_same "the dates of the members of $(basename "$package")" "$(date -u -d "@$epoch" '+%b %-d %H:%M %Y')" \
    "$(TZ=UTC ar tv "$package" | awk '{ print $4, $5, $6, $7 }' | sort -u)"
done

# Unpacked into a scratch root, the programs run from there.
dpkg -x "$deb" "$scratch/root"
dpkg -x "$dev" "$scratch/root"
for program in sonvia sonvia-cmd; do
  # No program interpreter: statically linked, so the empty Depends is right.
  ! grep -q 'Requesting program interpreter' <<<"$(readelf -l "$scratch/root/usr/bin/$program")" ||
    fail "$program is linked dynamically, and the package declares no Depends"
done
# Stripped as Debian strips: no symbols or debug information in the programs, no
# debug information in the libraries, no .comment or .note anywhere.
for file in usr/bin/sonvia usr/bin/sonvia-cmd "${lib#./}/libsonvia-platform.a" "${lib#./}/libsonvia-toolbox.a"; do
  sections=$(readelf -S -W "$scratch/root/$file" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p' | sort -u)
  unwanted=$(grep -E '^(\.debug_|\.comment$|\.note$)' <<<"$sections" || true)
  [ -z "$unwanted" ] || fail "$file keeps the sections $(echo $unwanted)"
  case $file in
    usr/bin/*) ! grep -qx '\.symtab' <<<"$sections" || fail "$file keeps its symbol table" ;;
  esac
done
gzip -t "$scratch/root/usr/share/doc/sonvia/README.md.gz" || fail "README.md.gz is no gzip file"
new_sampler
(cd "$songs" && env -u COMSPEC "$scratch/root/usr/bin/sonvia" sampler >"$scratch/run.log") ||
  fail "the unpacked sonvia ended with $?: $(cat "$scratch/run.log")"
expect_renamed "$songs" "the unpacked sonvia"
need groff groff-base
for page in sonvia sonvia-cmd; do
  gzip -dc "$scratch/root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>"$scratch/warnings" &&
    [ ! -s "$scratch/warnings" ] || fail "the packaged $page.1.gz: $(cat "$scratch/warnings")"
done

# Every tag lintian can find is mended; the overrides (usr/share/lintian/overrides)
# name the few that cannot be, with the reason.
need lintian lintian
lintian --fail-on error,warning,info --info "$deb" "$dev" >"$scratch/lintian.log" 2>&1 ||
  { cat "$scratch/lintian.log" >&2; fail "lintian finds tags that are not overridden"; }
cat "$scratch/lintian.log"
echo "Debian packages: all checks passed"
