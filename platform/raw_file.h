// The few system calls a text file needs, one implementation per backend (its
// raw_file.cpp). Private to the file backends: text_file.cpp keeps the buffers, the line
// rules and the pending-error model, so they are the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::RawFile {

using Handle = std::intptr_t;   // a descriptor on POSIX, a HANDLE on Windows
inline constexpr Handle kNoHandle = -1;

// Opens `name` (never empty) for reading, or creates or empties it for writing. A
// directory fails with 5. On failure gives kNoHandle and the DOS code in `code`.
Handle Open(const std::string& name, bool write, uint16_t& code);
// Reads up to `size` bytes: the count, 0 at the end, -1 on a read error.
std::ptrdiff_t Read(Handle file, char* data, std::size_t size);
// Writes all `size` bytes; false on a write error.
bool Write(Handle file, const char* data, std::size_t size);
// False when the system reported an error on closing.
bool Close(Handle file);

}  // namespace platform::RawFile
