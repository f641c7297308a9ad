// Path helpers and the program search: a path taken apart into directory, name and
// extension, its absolute form, a trailing separator dropped, the ".COM" form, every
// directory along a path made, and a program file found along the program's own
// directory and PATH.
//
// The rules are written for DOS and Windows paths and hold as they stand on Windows:
// "\" between the levels, "/" taken in its place on input, a drive letter and ":"
// naming a drive, ";" between the entries of a directory list. On POSIX the roles of
// "/" and "\" are exchanged ("/" in every result, "\" taken in its place on input),
// lists are separated by ":" as PATH is, and there are no drives: ":" in a path is a
// character of a name like any other. platform/path_rules.h holds the characters.
#pragma once

#include "toolbox/str255.h"

namespace toolbox {

// A path taken apart. For a path without a drive colon (on Windows: without ":", or
// with its first ":" as the second character; on POSIX: every path), dir + name + ext
// give the path back with the other separator turned into the separator.
struct PathParts {
  Str255 dir;   // empty, or ending in the separator or (Windows) ":"
  Str255 name;  // the last component without its extension
  Str255 ext;   // empty, or from the last "." on
};
// On Windows a ":" anywhere makes the path's first character and ":" the start of the
// directory part, and what follows the first ":" is split.
PathParts SplitPath(Str255 path);

Str255 NameOfPath(Str255 path);
Str255 ExtOfPath(Str255 path);
// The name part followed by the extension part: the path less its directory part.
Str255 FileNameOfPath(Str255 path);

// The absolute form of the path ("." for the empty path), resolved by the text
// against the current directory; the path need not exist. The empty text when the
// system cannot make it or it would be longer than 254 characters.
Str255 ExpandPath(Str255 path);
// The directory part of the absolute form, such as C:\DATA\; when there is none, the
// current directory as the platform gives it (ending in the separator only at a root).
Str255 DirOfPath(Str255 path);
// The path less one trailing separator, when it has at least 4 characters.
Str255 StripBackslash(Str255 path);
// The directory and name parts of the absolute form, then ".COM"; ".COM" alone when
// the absolute form cannot be made or leaves no room for all of ".COM".
Str255 ComFileOfPath(Str255 path);

// Finds `name`: as given (a wildcard counts when it matches any entry, a directory
// counts); else its file part in its own directory; else along `list`, a list of
// directories separated as PATH is, each with the name's own directory part
// appended. Gives the name as given for the first, the full path of the found file
// (all 255 characters of it; a longer one is no hit) for the others, and the empty
// text without a hit.
Str255 SearchDirList(Str255 name, Str255 list);
// Finds the program file `name` (no extension is added) by SearchDirList along the
// running program's directory and PATH, then, on Windows, along C:\DOS, C:\WINDOWS,
// C:\NWDOS, %windir%, %NWDOSCFG%, C:\NWCLIENT and C:\OPENDOS. On a hit `result` gets
// its absolute form and the answer is true (a hit of 255 characters has none: the
// empty text); else `result` gets the name unchanged. On POSIX the program's
// directory is searched whole, a ":" in it included. Leaves no I/O error pending.
bool SearchProgram(Str255 name, Str255& result);

// Makes every directory along `path`: each text before a separator, from the second
// character on, and the whole path, whether or not an earlier level failed. Reports
// nothing and leaves no I/O error pending; a caller that must know tests afterwards.
// Only the separator divides the levels here; the other one is taken as the
// separator by the making of each level only.
void MakeDirPath(Str255 path);

}  // namespace toolbox
