#!/usr/bin/env python3
"""Writes the project's own test playlists into this folder.

Each holds one trait that real playlists have (an encoding, a line end, a byte order
mark, long lines, Windows paths, IPTV attributes) and one plain entry that every
build renames, so that no essential check depends on the corpus of others' playlists
that lies outside the repository. Run it again after a change here; the files are
kept as bytes (see .gitattributes).
"""
from pathlib import Path

HERE = Path(__file__).resolve().parent
PLAIN = ["#EXTINF:201,Plain Artist - Plain Song", "plain.mp3"]


def playlist(lines, end="\r\n"):
    return end.join(["#EXTM3U"] + lines + PLAIN) + end


PLAYLISTS = {
    # UTF-8 with a byte order mark and CR LF, as Windows tools write .m3u8 files:
    # accents, Cyrillic, an emoji, and a non-ASCII folder in a Windows path.
    "utf8-bom-crlf.m3u8": b"\xef\xbb\xbf" + playlist([
        "#EXTINF:180,Café Tacvba - Déjà vu", "cafe.mp3",
        "#EXTINF:200,Кино - Группа крови", "kino.mp3",
        "#EXTINF:190,Party - Time \U0001f389", "party.mp3",
        "#EXTINF:240,Björk - Jóga", "Musik\\Bände\\björk.mp3",
    ]).encode("utf-8"),
    # UTF-8 without a byte order mark, LF, under an .m3u name: only the bytes say UTF-8.
    "utf8-lf.m3u": playlist([
        "#EXTINF:210,Søren Ø - Smørrebrød", "soren.mp3",
        "#EXTINF:220,Ελλάδα - Μουσική", "Ελλάδα/01.mp3",
        "#EXTINF:230,Straße - Grüße", "strasse.mp3",
    ], end="\n").encode("utf-8"),
    # Windows-1252, as Windows players write .m3u files: ö, ó, €, and a path in it.
    "cp1252-crlf.m3u": playlist([
        "#EXTINF:240,Björk - Jóga", "bjork.mp3",
        "#EXTINF:250,Euro € Band - Price", "euro.mp3",
        "#EXTINF:260,Motörhead - Ace", "Motörhead\\ace.mp3",
    ]).encode("cp1252"),
    # CR alone ends the lines (old Mac tools), and a blank line between entries.
    "cr-only.m3u": playlist([
        "#EXTINF:100,Old Mac - Line Ends", "oldmac.mp3", "",
    ], end="\r").encode("ascii"),
    # UTF-16 LE with its byte order mark: no line of it reads as an entry in bytes.
    "utf16le-bom.m3u": b"\xff\xfe" + "\r\n".join([
        "#EXTM3U", "#EXTINF:100,Wide - Song", "wide.mp3"]).encode("utf-16-le"),
    # Lines longer than any buffer: a 300-byte title (cut to 255), a 300-byte path (no
    # command: a cut path would name another file), a 5000-byte comment line.
    "long-lines.m3u": playlist([
        "#EXTINF:300," + "Long Artist - " + "t" * 286, "long-title.mp3",
        "#EXTINF:300,Long - Path", "p" * 296 + ".mp3",
        "#" + "c" * 4999,
    ], end="\n").encode("ascii"),
    # Windows paths: a drive, a network share, a relative folder, a parent folder, a
    # drive-relative name and forward slashes mixed in.
    "windows-paths.m3u": playlist([
        "#EXTINF:100,Drive - Song", "C:\\Music\\Album\\01 - Drive.mp3",
        "#EXTINF:100,Share - Song", "\\\\server\\music\\02.mp3",
        "#EXTINF:100,Folder - Song", "Album\\03.mp3",
        "#EXTINF:100,Parent - Song", "..\\Other\\04.mp3",
        "#EXTINF:100,Drive Relative - Song", "D:05.mp3",
        "#EXTINF:100,Mixed - Song", "Album/Disc 1\\06.mp3",
    ]).encode("ascii"),
    # What players and IPTV lists add: attributes before the comma, a title without a
    # comma, a negative length, a URL, a lower-case tag, comment lines.
    "extended-attributes.m3u": playlist([
        '#EXTINF:-1 tvg-id="radio.1" group-title="Radio",Station One - Live', "http://example.org/live.mp3",
        "#EXTINF:123", "nocomma.mp3",
        "#extinf:100,Lower - Case", "lower.mp3",
        "#EXTGRP:Rock", "#PLAYLIST:Mixed",
        "#EXTINF:100,Artist, With Comma - Song", "comma.mp3",
    ]).encode("ascii"),
}

for name, data in PLAYLISTS.items():
    (HERE / name).write_bytes(data)
