// Faults injected into text-file operations by tests (InjectFileFault in files.h).
// Private to the file backends.
#pragma once

#include <cstdint>

namespace platform::FileFaults {

// Counts one operation of `kind` ('o' open, 'r' read a line, 'w' write a line) and
// gives the code it must fail with, 0 when it runs normally.
uint16_t Hit(char kind);

}  // namespace platform::FileFaults
