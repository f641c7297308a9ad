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
// The number of the signal that ended the last program run, 0 when none did (always
// 0 on Windows, which ends programs by status alone).
int LastExitSignal();

// What the platform's own command interpreter (cmd.exe on Windows, sonvia-cmd on
// POSIX) does to the names in the commands it is given:
// * and ? in a ren source taken as a pattern that may match other files;
bool InterpreterExpandsWildcards();
// %NAME% on a /C command line replaced by the value of a variable.
bool InterpreterExpandsVariables();

// The DOS code a served program's end before it answered is reported with: the pipe to
// it has been ended (Windows' ERROR_BROKEN_PIPE).
inline constexpr uint16_t kServedProgramEnded = 109;

// A program started once that carries out many commands and answers each: sonvia-cmd
// in its serving mode ("/serve"). The commands go to its standard input, each ended
// by a NUL byte, and may be sent before the earlier ones are answered; the answers
// come back on its descriptor 3 in the order of the commands, each as what the
// command wrote, records "1 N\n" (standard output) or "2 N\n" (standard error) each
// followed by its N bytes, then "= S\n" with its exit status S. What a command wrote
// is shown when its answer is taken, on the stream it was written to, so the console
// shows it in the place of that command whatever ran since. Ending the object ends
// the program (its input closed, then waited for).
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
  // Puts `command` behind the commands sent before; commands go out several at a
  // time, and all that wait go out before Receive waits. False (nothing sent) once
  // the program has ended.
  bool Send(std::string_view command);
  // Takes the answer to the oldest command not yet answered, waiting for it (what was
  // written to the console is made visible first): shows what the command wrote (the
  // console given back before, reclaimed after) and gives its exit status. Nothing
  // when the program ended or broke off before it answered: the program is then made
  // to end and waited for, so that nothing it was sent is still being carried out;
  // every later call fails at once.
  std::optional<int> Receive();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// True when `program` names an interpreter that can serve: sonvia-cmd, told by its
// file name. Always false on Windows, where no sonvia-cmd ships.
bool CanServe(std::string_view program);

}  // namespace platform
