#!/usr/bin/env bash
# The Windows package: CPack makes sonvia-1.70-win64.zip of sonvia.exe, the README for
# Windows users, README.md and the licence, every entry dated from SOURCE_DATE_EPOCH or
# the last commit; unpacked, sonvia.exe previews the bundled example under Wine with the
# README's own command, writing the script the README shows, and then renames it
# through Wine's cmd.exe.
# Usage: zip_test.sh BUILD_DIR CMAKE CPACK
source "$(dirname "$0")/lib.sh"
build=$1 cmake=$2 cpack=$3
need wine wine
need zipinfo unzip

"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G ZIP"; }
zip=$scratch/packages/sonvia-1.70-win64.zip
[ -f "$zip" ] || fail "cpack made $(ls "$scratch/packages"), not sonvia-1.70-win64.zip"
expect_same "the files of the .zip" "sonvia-1.70-win64/LICENSE.txt
sonvia-1.70-win64/README.md
sonvia-1.70-win64/README.txt
sonvia-1.70-win64/sonvia.exe" "$("$cmake" -E tar tf "$zip" | grep -v '/$' | sort)"
# Every entry is dated from the one time stamp (zipinfo shows it in the zone of TZ).
expect_same "the dates of the entries" "$(date -u -d "@$(package_epoch)" '+%Y%m%d.%H%M%S')" \
  "$(TZ=UTC zipinfo -T "$zip" | awk '$1 ~ /^[-d]/ { print $7 }' | sort -u)"

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && "$cmake" -E tar xf "$zip")
folder=$scratch/unpacked/sonvia-1.70-win64
readme=$folder/README.txt
# Notepad and `type` read CR LF; Windows users read these two.
for text in "$readme" "$folder/LICENSE.txt"; do
  [ "$(tr -cd '\n' <"$text" | wc -c)" = "$(tr -cd '\r' <"$text" | wc -c)" ] ||
    fail "$(basename "$text") does not end its lines with CR LF"
done
for shown in "From cmd.exe:" "From PowerShell" "Names in other languages (encodings)"; do
  grep -qF "$shown" "$readme" || fail "README.txt lacks \"$shown\""
done
# The preview command as the README gives it, in the folder of songs.m3u.
preview='cmd /c "set COMSPEC=&& sonvia songs"'
grep -qxF "    $preview"$'\r' "$readme" || fail "README.txt does not show the preview command: $(cat "$readme")"

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all
"$source_dir/scripts/wine-prefix.sh"
# Wine gives / the drive Z:. The unpacked folder goes first on Wine's PATH, where the
# note's users have it, and the note's command runs inside cmd.exe as typed.
folder_windows="Z:${folder//\//\\}"
inner=${preview#cmd /c \"}
inner=${inner%\"}
new_sampler songs
(cd "$songs" && wine cmd /c "set PATH=$folder_windows;%PATH%&& $inner" >"$scratch/run.log" 2>&1 </dev/null) ||
  fail "the preview under Wine: $(cat "$scratch/run.log")"
expect_untouched "$songs" "the preview under Wine"
# The README shows the script's first lines as the preview writes them.
shown=$(sed -n '/^    @Echo Off\r$/,/^\r$/p' "$readme" | sed -e 's/^    //' -e '/^\r$/d')
[ -n "$shown" ] || fail "README.txt shows no Kalvo.Bat"
expect_same "the Kalvo.Bat README.txt shows" "$shown" "$(head -n "$(wc -l <<<"$shown")" "$songs/Kalvo.Bat")"
# Without the setting Wine's cmd.exe renames.
new_sampler songs
(cd "$songs" && wine "$folder/sonvia.exe" songs >"$scratch/run.log" 2>&1 </dev/null) ||
  fail "sonvia.exe under Wine: $(cat "$scratch/run.log")"
expect_renamed "$songs" "sonvia.exe under Wine"
echo "Windows package: all checks passed"
