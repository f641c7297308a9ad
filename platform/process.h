// Starting another program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// Starts exactly the file `program` (no search along PATH) with "-" as its program
// name and `arguments` as its argument text, sharing the console, and waits until it
// ends. The console is given back first (output made visible, a terminal in its
// normal mode) and reclaimed after, since the child may have written on it. On POSIX
// the child gets the first word of `arguments` (the switch) and the rest, unchanged,
// as a second argument, so quotes survive; on Windows the command line is
// "- " + arguments.
// Returns 0 when it was started, else the DOS code of the failure (2 missing file,
// 3 missing path, 5 no access, 11 not a program); the same goes into DosError.
uint16_t RunProgram(std::string_view program, std::string_view arguments);

// The exit status of the last program run, -1 when none ran or it died of a signal.
int LastExitStatus();

// What the platform's own command interpreter (cmd.exe on Windows, sonvia-cmd on
// POSIX) does to the names in the commands it is given:
// * and ? in a ren source taken as a pattern that may match other files;
bool InterpreterExpandsWildcards();
// %NAME% on a /C command line replaced by the value of a variable.
bool InterpreterExpandsVariables();

// The DOS code a served program's end before it answered is reported with: the pipe to
// it has been ended (Windows' ERROR_BROKEN_PIPE).
inline constexpr uint16_t kServedProgramEnded = 109;

// A program started once that carries out many commands, one at a time, and answers
// how each ended: sonvia-cmd in its serving mode ("/serve"). It shares the console as
// RunProgram's child does; the commands go to its standard input, each ended by a NUL
// byte, and each answer comes back on its descriptor 3 as a line: the exit status, a
// blank, 1 when it wrote to the console, else 0. Ending the object ends the program
// (its input closed, then waited for).
class ServedProgram {
 public:
  ServedProgram();
  ~ServedProgram();
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  // Starts exactly the file `program` (no search along PATH) with "-" as its program
  // name and `argument` as its one argument. 0 when it was started, else the DOS code
  // of the failure as RunProgram gives it; the same goes into DosError. Always 1
  // (invalid function) on Windows, where no interpreter serves.
  uint16_t Start(std::string_view program, std::string_view argument);
  // Hands `command` over and waits for its answer: the exit status the command ended
  // with, or nothing when the program ended (or broke off) before it answered. The
  // console is given back first and, when the program wrote to it, reclaimed after.
  // Once it has failed the program is ended and every later call fails at once.
  std::optional<int> Carry(std::string_view command);
  bool running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when `program` names an interpreter that can serve: sonvia-cmd, told by its
// file name. Always false on Windows, where no sonvia-cmd ships.
bool CanServe(std::string_view program);

}  // namespace platform
