// The one way the process ends: a chain of exit routines, then the console given back
// (output made visible, a terminal in its normal mode), then exit with the pending
// code. A return from the program's entry, a halt with a code and a runtime error all
// come here.
#pragma once

#include <cstdint>

namespace platform {

using ExitRoutine = void (*)();

// The current exit routine (nullptr when none). An exit routine that chains keeps the
// one it found and makes itself current.
ExitRoutine CurrentExitRoutine();
void SetExitRoutine(ExitRoutine routine);

// Sets the pending exit code and runs the termination path: while an exit routine is
// current, the I/O error is cleared, the routine taken, the slot emptied and the
// routine called. A routine that halts re-enters here with its new code. Then the
// console is given back; a runtime error that no routine ended is reported on
// standard error after the console's output; a failed console output is reported
// there too, and the process then ends with the pending code, or 1 when that is 0.
// Otherwise the process ends with the pending code. Never returns.
//
// A return from `main` comes here as well, with main's result as the code: every
// program linked with this library has its entry wrapped (the linker's --wrap=main,
// set by platform/CMakeLists.txt), so nothing ends past the chain.
[[noreturn]] void Terminate(uint16_t code);

// Ends as a runtime error: `code` (200 division by zero, 202 stack overflow, 216
// invalid memory access) raised at `address`.
[[noreturn]] void TerminateWithRuntimeError(uint16_t code, uintptr_t address);

// Turns the platform's fatal faults (signals on POSIX, structured exceptions on
// Windows) into runtime errors on this path, and makes a file-size limit (SIGXFSZ on
// POSIX) a write error rather than an end. Safe to call more than once.
void CatchFaults();

// Readable while exit routines run.
uint16_t PendingExitCode();
uintptr_t ErrorAddress();    // 0 after an ordinary halt

}  // namespace platform
