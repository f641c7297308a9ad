// Drive, disk and file information: the free heap in kilobytes, the current drive's
// root, number and directory text, the free and total kilobytes of the current
// drive, the short file-name test, opening a file for reading, the prompt for the
// name of a file to output, and the deletion of a file whatever its attributes.
//
// On POSIX the drive is the volume of the current directory: its root is "/", its
// number 0, and the root's directory text "/Root".
#pragma once

#include <cstdint>

#include "platform/byte_file.h"
#include "platform/text_file.h"
#include "toolbox/str255.h"

namespace toolbox {

// The free heap in kilobytes: M div 1024 for M > 0 free bytes, at most 65535 (64 MB
// and more); otherwise (M + 65536) / 1024 truncated, so 0 free bytes give 64.
uint16_t FreeMemKB();

// The first characters of the current directory's path that make its drive's root
// (C:\, or / on POSIX).
Str255 CurrentDriveRoot();
// The current directory's path, or at a drive's root that root followed by "Root"
// (C:\Root, /Root).
Str255 CurrentDirText();
// The code of the current directory's first character minus 64 (A is 1, C is 3), 0
// when that is below 1; no case conversion. 0 on POSIX.
int16_t CurrentDriveNumber();

// The free and the total kilobytes of the current directory's volume, rounded up,
// computed in 64 bits and at most 2147483647; 0 when the query fails.
int32_t DiskFreeKB();
int32_t DiskSizeKB();

// True for a name that, upper-cased and without its spaces, has 1 to 12 characters,
// its first "." at position 9 or earlier (no more than 9 characters without one), and
// nothing but "." and bytes from 65 to 255 (so no digits).
bool IsShortFileName(Str255 name);

// Binds `file` to the first 65 characters of `name` (the empty name: standard input)
// and opens it for reading; true when it is open, which the caller then closes. A
// pending I/O error makes it false, and is read and cleared.
bool OpenForReading(platform::TextFile& file, Str255 name);
// Binds `file` to `name` (the empty name: standard input) and opens it for reading,
// first letting others only read, then, when that fails, read and write; an error
// left pending from before is thrown away first. True when it is open, which the
// caller then closes.
bool OpenFileShared(platform::ByteFile& file, Str255 name);

// The name of a file to output: the program's first argument when FileExists says it
// exists, else what is typed after the prompt "Name der auszugebenden Datei: "; the
// first 65 characters count. When it is empty or cannot be opened for reading,
// "Fehler : nicht gefunden: " and the name are written at column 4 of the row below
// the prompt and the empty text is given. Nothing is left open.
Str255 AskOutputFileName();

// Clears every attribute of the file (so a read-only one goes too; the outcome in
// LastDosError) and erases it. A symbolic link is deleted as itself: nothing is
// changed through it. An erase failure is left pending in LastIoError for the caller
// to read; an error already pending on entry holds the erase back.
void ForceDeleteFile(Str255 name);

}  // namespace toolbox
