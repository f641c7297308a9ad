// The process environment and the program's own file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of an environment variable, the name compared without regard to ASCII
// letter case (an exact match first); nullopt when it is not set. On POSIX an unset
// COMSPEC reads as the sonvia-cmd beside the running program, the way Windows
// supplies its interpreter; COMSPEC set to the empty text stays empty.
std::optional<std::string> LookupEnv(std::string_view name);
// The same, unset reading as the empty text.
std::string GetEnv(std::string_view name);

// The running program's file path, absolute.
std::string ProgramFilePath();

// The kernel or system version as major and minor number.
void OsVersion(int& major, int& minor);

}  // namespace platform
