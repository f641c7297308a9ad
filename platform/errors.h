// The two error slots every file, directory and program operation reports through.
// Codes use the DOS numbering; those the platform raises itself have names below.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The DOS codes the platform raises, by name; 0 is no error. Plain constants, not an
// enum class: a code is a number wherever it leaves the platform (the toolbox's
// LastIoError and LastDosError, "DOS error N" in messages, the fault a test plans), and
// the set is open, as Win32 hands its own codes below 100 through unchanged.
namespace dos {
inline constexpr uint16_t kInvalidFunction = 1;    // what the platform cannot do at all
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kNotEnoughMemory = 8;
inline constexpr uint16_t kBadFormat = 11;         // a file that is not a program
inline constexpr uint16_t kNotSameDevice = 17;
inline constexpr uint16_t kNoMoreFiles = 18;       // a directory search has no more entries
inline constexpr uint16_t kSharingViolation = 32;  // held by another holder
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kDiskRead = 100;         // a read failed, or came to the end
inline constexpr uint16_t kDiskWrite = 101;
inline constexpr uint16_t kFileNotOpen = 103;
inline constexpr uint16_t kNotOpenForInput = 104;
inline constexpr uint16_t kNotOpenForOutput = 105;
}  // namespace dos

namespace detail {
extern uint16_t io_error;  // the pending code; only errors.cpp changes it
}  // namespace detail

// The error of the last failed file or directory operation, 0 when none. While it is
// non-zero and unread, every further file operation but naming does nothing.
// The platform's one name for reading and clearing it: the pending code, then 0.
uint16_t TakeIoError();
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
