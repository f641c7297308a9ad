// How this platform writes paths. The toolbox's path rules are the same everywhere;
// they take from here the characters and facts in which the platforms differ, so no
// caller needs to ask which platform it runs on.
#pragma once

#include <cstddef>

namespace platform {

struct PathRules {
  char separator;            // between the levels of every path made: '\' on Windows, '/' on POSIX
  char other_separator;      // taken in its place on input: '/' on Windows, '\' on POSIX
  char list_separator;       // between the entries of PATH: ';' on Windows, ':' on POSIX
  std::size_t root_length;   // the length of a drive's root: 3 for "C:\", 1 for "/"
  bool drive_letters;        // whether a letter and ':' name a drive; without drives ':' is a character of a name
  bool dos_program_folders;  // whether C:\DOS, C:\WINDOWS and their kin are places to look for programs
};

extern const PathRules kPathRules;

}  // namespace platform
