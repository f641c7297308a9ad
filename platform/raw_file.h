// The few system calls a file object needs, one implementation per backend (in its
// raw_file.cpp). Private to the file backends: text_file.cpp and byte_file.cpp keep
// the buffers, the line rules and the pending-error model, so they are the same on
// every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_file.h"

namespace platform::RawFile {

using Handle = std::intptr_t;   // a descriptor on POSIX, a HANDLE on Windows
inline constexpr Handle kNoHandle = -1;

enum class OpenMode {
  kRead,         // an existing file, through links
  kReadRegular,  // an existing regular file, never through a link or reparse point
  kWrite,        // created or emptied, through links
  kCreateNew,    // a new file: fails when any entry of the name exists, a link included
  // Held (see TextFile): kReadRegular, held; 32 when another process holds it.
  kReadRegularHeld,
  // kCreateNew, open for reading as well, held.
  kCreateNewHeld,
};

// Opens `name` (never empty) as `mode` says; for reading letting others do what
// `sharing` says where the system has sharing modes, for writing letting them read. A
// directory fails with 5, and so does anything but a regular file for kReadRegular. On
// failure gives kNoHandle and the DOS code in `code`.
Handle Open(const std::string& name, OpenMode mode, uint16_t& code, Sharing sharing = Sharing::kOthersReadWrite);
// A handle of its own on the program's standard input, for reading; closing it leaves
// standard input open. On failure gives kNoHandle and the DOS code in `code`.
Handle OpenStandardInput(uint16_t& code);
// Reads up to `size` bytes: the count, 0 at the end, -1 on a read error.
std::ptrdiff_t Read(Handle file, char* data, std::size_t size);
// Writes all `size` bytes; false on a write error.
bool Write(Handle file, const char* data, std::size_t size);
// False when the system reported an error on closing.
bool Close(Handle file);

// A name of this process's own beside `name`, in its directory, for a file made to be
// renamed to `name`.
std::string TemporaryNameBeside(const std::string& name);
// Moves the file position back to the first byte; false on failure.
bool Rewind(Handle file);
// Renames the held file `file`, now named `from`, to `to`: over `replaced`, a held
// file named `to` that is closed here (on Windows before the rename, which an open
// handle would refuse), or, without one (kNoHandle), only where `to` is free. Never
// deletes or empties anything through a name. 0 or the DOS code: 80 when `to` is
// taken, 32 when another process holds `replaced`.
uint16_t RenameHeld(Handle file, const std::string& from, const std::string& to, Handle replaced);
// Removes the held file `file`, named `name`, not another file that has the name now.
// 0 or the DOS code.
uint16_t EraseHeld(Handle file, const std::string& name);
// Until EndInterruptGuard: a signal that ends the process (POSIX: HUP, INT, QUIT,
// TERM, PIPE, ALRM, USR1, USR2, VTALRM, PROF, XCPU; Windows: the console's Ctrl+C,
// Ctrl+Break, close, log-off and shut-down events) first removes the held file `file`,
// named `name`, then takes the course the action installed before would have given it.
// For one file at a time; signals the process ignores stay ignored.
void GuardAgainstInterrupt(Handle file, const std::string& name);
void EndInterruptGuard();

// The open of every file object, in one place: an installed open fault first (see
// file_faults.h), then the empty name, which is standard input for kRead and fails
// with 2 otherwise, then Open.
Handle OpenByName(const std::string& name, OpenMode mode, uint16_t& code,
                  Sharing sharing = Sharing::kOthersReadWrite);

}  // namespace platform::RawFile
