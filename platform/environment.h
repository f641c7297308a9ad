// The process environment, the program's own file and its command-line arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The arguments `main` was given after the program's name, as names are carried
// inside: `argv` itself on POSIX; on Windows those of the wide command line, in UTF-8
// (there `argv` holds them in the ANSI code page, "?" for every character it lacks).
std::vector<std::string> MainArguments(int argc, char** argv);

// The program's command-line arguments after its own name, as the system handed them
// to the program's entry; the ones set by SetProgramArguments while there are such.
std::vector<std::string> ProgramArguments();
// Makes ProgramArguments give `arguments` from now on (tests, and programs that take
// their arguments from elsewhere); nullopt gives back the system's.
void SetProgramArguments(std::optional<std::vector<std::string>> arguments);

namespace detail {
// The backend's reading of the arguments (environment.cpp of each platform).
std::vector<std::string> SystemArguments();
}  // namespace detail

// The kernel or system version as major and minor number.
void OsVersion(int& major, int& minor);

}  // namespace platform
