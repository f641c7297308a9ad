// Faults injected into text-file operations by tests (InjectFileFault in files.h).
// Private to the file backends.
#pragma once

#include <cstdint>

namespace platform::FileFaults {

// True from InjectFileFault to ClearFileFaults; while it is false there is nothing
// to count, so Hit answers inline on every line read or written.
extern bool planned;
uint16_t Count(char kind);

// Counts one operation of `kind` ('o' open, 'r' read a line, 'w' write a line) and
// gives the code it must fail with, 0 when it runs normally.
inline uint16_t Hit(char kind) { return planned ? Count(kind) : 0; }

}  // namespace platform::FileFaults
