// File system operations on names: the current directory, absolute paths, erasing.
// Names are bytes, handed to the system unchanged. Text files are in text_file.h, the
// directory search in dir_search.h.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The full path of the current directory.
std::string CurrentDirectory();
// Changes the current directory; a failure leaves an I/O error pending (3 for a
// missing or empty name). Does nothing while an error is pending.
void ChangeDirectory(std::string_view path);
// The absolute form of `path` (relative paths taken from the current directory,
// "." and ".." folded); the path need not exist.
std::string AbsolutePath(std::string_view path);
// Removes a file; a failure leaves an I/O error pending.
void EraseFile(std::string_view name);

// Opens the process's standard output for writing as a plain byte stream. A failure
// leaves an I/O error pending: 6 when standard output is closed, 5 when it is open
// for reading only (POSIX). Counts as a file open for injected faults; does nothing
// while an error is pending.
void OpenStandardOutput();

}  // namespace platform
