#!/usr/bin/env bash
# The Windows package: CPack makes sonvia-1.70-win64.zip of sonvia.exe, README, licence
# and the note on the preview; unpacked, sonvia.exe previews the bundled example under
# Wine with the note's own command and then renames it through Wine's cmd.exe.
# Usage: zip_test.sh BUILD_DIR CMAKE CPACK
source "$(dirname "$0")/lib.sh"
build=$1 cmake=$2 cpack=$3
need wine wine

"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G ZIP"; }
zip=$scratch/packages/sonvia-1.70-win64.zip
[ -f "$zip" ] || fail "cpack made $(ls "$scratch/packages"), not sonvia-1.70-win64.zip"
expect_same "the files of the .zip" "sonvia-1.70-win64/LICENSE
sonvia-1.70-win64/Preview.txt
sonvia-1.70-win64/README.md
sonvia-1.70-win64/sonvia.exe" "$("$cmake" -E tar tf "$zip" | grep -v '/$' | sort)"

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && "$cmake" -E tar xf "$zip")
folder=$scratch/unpacked/sonvia-1.70-win64
note=$folder/Preview.txt
[ "$(tr -cd '\n' <"$note" | wc -c)" = "$(tr -cd '\r' <"$note" | wc -c)" ] || fail "Preview.txt does not end its lines with CR LF"
# The preview command as the note gives it, in the folder of songs.m3u.
preview='cmd /c "set COMSPEC=&& sonvia -s songs"'
grep -qxF "    $preview"$'\r' "$note" || fail "Preview.txt does not show the preview command: $(cat "$note")"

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
grep -q '^ren "01.mp3" "Night Train - The Lanterns.mp3"'$'\r''$' "$songs/Kalvo.Bat" ||
  fail "the preview's Kalvo.Bat: $(cat "$songs/Kalvo.Bat")"
# Without the setting Wine's cmd.exe renames.
new_sampler songs
(cd "$songs" && wine "$folder/sonvia.exe" songs >"$scratch/run.log" 2>&1 </dev/null) ||
  fail "sonvia.exe under Wine: $(cat "$scratch/run.log")"
expect_renamed "$songs" "sonvia.exe under Wine"
echo "Windows package: all checks passed"
