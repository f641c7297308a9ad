// The toolbox routines the renaming tool stands on: case conversion with the German
// umlauts of code page 437/850, the title line, the existence tests, the call of the
// command interpreter, the start-up step and the way a program ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolbox/str255.h"

namespace toolbox {

// The running program's file, absolute; set once by ToolboxStartup.
extern Str255 ProgramPath;

// Reads and clears the pending file error (0 when none): the toolbox's one name for
// it (the platform's TakeIoError underneath); toolbox code reads no other.
uint16_t LastIoError();
// The result of the last directory search, program start or attribute change.
uint16_t LastDosError();

// Upper case of a..z and the umlauts ä ö ü (132 148 129); every other byte unchanged.
uint8_t UpCaseChar(uint8_t c);
// Mirror of UpCaseChar.
uint8_t LoCaseChar(uint8_t c);
Str255 UpperCaseStr(Str255 text);

// "----=[ text ]=-" padded with "-" to the console's window width minus 2.
Str255 TitleLine(Str255 text);

// True when a search with mask 63 finds `name` and it holds no wildcard.
bool FileExists(Str255 name);
// The same for a name of any length, taken whole (names from the command line).
bool LongFileExists(std::string_view name);
// True when the current directory can be changed to `name`; then `name` becomes the
// directory's full path. The current directory is left as it was.
bool DirectoryExists(Str255& name);
// The same test for a name of any length, taken whole; the name is not replaced.
bool LongDirectoryExists(std::string_view name);
// Runs "/C " + command through the interpreter named by COMSPEC and waits. An empty
// command does nothing. The outcome of the start is in LastDosError.
void RunShellCommand(Str255 command);
// The same without the 255-character bound, for commands built from long names.
void RunLongShellCommand(std::string_view command);

// Once at process start, after the console is set up: records ProgramPath, starts a
// fresh line when the cursor is not in column 1, clears the pending file error.
void ToolboxStartup();

// Ends the process with `code` through the termination path. Never returns.
[[noreturn]] void Halt(uint16_t code);

}  // namespace toolbox
