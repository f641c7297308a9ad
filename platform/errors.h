// The two error slots every file, directory and program operation reports through.
// Codes use the DOS numbering: 2 file not found, 3 path not found, 4 too many open
// files, 5 access denied, 11 not a program, 18 no more entries, 100-106 read, write
// and file-state errors.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

namespace detail {
extern uint16_t io_error;  // the pending code; only errors.cpp changes it
}  // namespace detail

// The error of the last failed file or directory operation, 0 when none. While it is
// non-zero and unread, every further file operation but naming does nothing.
uint16_t TakeIoError();               // returns the pending code and clears it
// Inline, as every line a text file reads or writes asks it first.
inline bool IoErrorPending() { return detail::io_error != 0; }
void RaiseIoError(uint16_t code);     // records `code` unless one is already pending

// The result of the last directory search, program start or attribute change.
// Overwritten by each such operation; reading does not clear it.
uint16_t DosError();
void SetDosError(uint16_t code);

// errno (POSIX) or GetLastError (Win32) to a DOS code, with `fallback` for the rest.
uint16_t DosCodeFromNative(int native, uint16_t fallback);

// The DOS code for `path` not being found: 3 when its directory is missing, else 2.
uint16_t NotFoundCode(std::string_view path);

}  // namespace platform
