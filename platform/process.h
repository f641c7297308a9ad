// Starting another program.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Starts exactly the file `program` (no search along PATH) with "-" as its program
// name and `arguments` as its argument text, sharing the console, and waits until it
// ends. The console is given back first (output made visible, a terminal in its
// normal mode) and reclaimed after, since the child may have written on it. On POSIX
// the child gets the first word of `arguments` (the switch) and the rest, unchanged,
// as a second argument, so quotes survive; on Windows the command line is
// "- " + arguments.
// Returns 0 when it was started, else the DOS code of the failure (2 missing file,
// 3 missing path, 5 no access, 11 not a program); the same goes into DosError.
uint16_t RunProgram(std::string_view program, std::string_view arguments);

// The exit status of the last program run, -1 when none ran or it died of a signal.
int LastExitStatus();
// The number of the signal that ended the last program run, 0 when none did (always
// 0 on Windows, which ends programs by status alone).
int LastExitSignal();

// What the platform's own command interpreter (cmd.exe on Windows, sonvia-cmd on
// POSIX) does to the names in the commands it is given:
// * and ? in a ren source taken as a pattern that may match other files;
bool InterpreterExpandsWildcards();
// %NAME% on a /C command line replaced by the value of a variable.
bool InterpreterExpandsVariables();

}  // namespace platform
