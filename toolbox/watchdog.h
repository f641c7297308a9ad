// The last line of error reporting for console programs built on the toolbox: the
// runtime watchdog, an exit routine that reports every end with an exit code other
// than 0-3 and 255 (above all a runtime error) on a screen and ends with 1; the texts
// of the operating system's error codes; addresses as SSSS:OOOO; the not-enough-memory
// screen (exit code 8) and the minimum-version test of the operating system.
#pragma once

#include <cstdint>

#include "toolbox/str255.h"

namespace toolbox {

// Chains RuntimeWatchdog into the termination path, keeping the exit routine that was
// current to hand back on a silent end, and turns fatal faults into runtime errors.
// A second call leaves the chain as it is.
void InstallWatchdog();

// The exit routine itself; called by the termination path, never by a program. Exit
// codes 0-3 and 255 pass silently to the saved routine; every other code gets the
// report screen and then ends the process with 1, dropping the saved routine.
void RuntimeWatchdog();

// The report screen for `code` raised at `address`, up to and including the wait for
// Enter (an end of input ends the wait) and the return to normal colours.
void ShowWatchdogReport(uint16_t code, uintptr_t address);

// The English text of an operating-system error code; only the low 8 bits count.
Str255 DosErrorText(uint16_t code);
// The report's "Type of error" text for an exit code or runtime error number.
Str255 RuntimeErrorText(uint16_t code);

// HexStr of the upper 16 bits, ":", HexStr of the lower 16 bits: always 9 characters.
Str255 SegOfsStr(uint32_t value);
// SegOfsStr of the address taken as a 32-bit number; null gives "0000:0000".
Str255 PtrStr(const void* address);

// Writes the not-enough-memory screen naming `module`, and ends with exit code 8.
[[noreturn]] void HaltOutOfMemory(Str255 module);
// The screen alone, without the end.
void ShowOutOfMemoryScreen(Str255 module);

// Returns when the operating system's version is 3.21 or at least 3.30; otherwise
// writes one line and ends with exit code 1.
void CheckOsVersion();
// The test CheckOsVersion makes, on a major and minor number (each 0-255).
bool OsVersionAccepted(uint8_t major, uint8_t minor);

}  // namespace toolbox
