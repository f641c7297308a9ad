// Faults injected into text-file operations by tests: the hook the tests call, and
// the counter the file backends ask on every operation.
#pragma once

#include <cstdint>

namespace platform {

// Test hook: the `nth` (1-based) file operation of `kind` from now on fails with
// `code`; with `sticky` every later one as well. kind: 'r' read, 'w' write, 'o' open.
void InjectFileFault(char kind, int nth, uint16_t code, bool sticky = false);
void ClearFileFaults();

}  // namespace platform

namespace platform::FileFaults {

// True from InjectFileFault to ClearFileFaults; while it is false there is nothing
// to count, so Hit answers inline on every line read or written.
extern bool planned;
uint16_t Count(char kind);

// Counts one operation of `kind` ('o' open, 'r' read a line, 'w' write a line) and
// gives the code it must fail with, 0 when it runs normally.
inline uint16_t Hit(char kind) { return planned ? Count(kind) : 0; }

}  // namespace platform::FileFaults
