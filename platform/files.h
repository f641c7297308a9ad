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

// True where "/" begins an absolute path (POSIX), so that a command-line argument
// beginning with it may be a name; false where it begins a switch (Windows).
bool SlashBeginsAbsolutePaths();

}  // namespace platform
