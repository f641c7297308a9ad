// sonvia-cmd's commands and the way it runs a line, a batch file and its command line.
// Output goes straight to file descriptors 1 and 2 (no stdio, no iostreams), which
// keeps start-up short and the order of echoes and messages as written.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/names.h"

namespace sonvia_cmd {

struct Session {
  bool echo_on = true;           // batch lines are echoed while this holds
  bool output_to_nul = false;    // the whole run's standard output goes to nul
  int error_level = 0;           // left by the last command; the exit code
  std::string prompt;            // the current directory and ">", for echoed lines
  Names names;                   // the directories' names, read once for the whole run
};

using Handler = void (*)(std::string_view rest, Session& session);
struct Command {
  std::string_view name;
  Handler run;
};

// The table entry for `word`: an exact match first, else the one entry equal to it
// without regard to letter case; nullptr when there is none.
const Command* FindCommand(std::string_view word);

// Carries out one line: a batch line (`in_batch`: "%%" is one "%", the line is
// echoed while echo is on) or the text after /c, which may also name a batch file.
void RunLine(std::string_view line, Session& session, bool in_batch);

// Reads `path` and runs it line by line; a line ends at CR LF, LF or CR, and a line
// may be of any length.
void RunBatch(const std::string& path, Session& session);

// The program: `sonvia-cmd /c TEXT` or `/C TEXT`; returns the exit code.
int Main(int argc, char** argv);

}  // namespace sonvia_cmd
