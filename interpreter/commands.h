// sonvia-cmd's commands and the way it runs a line, a batch file, its command line and
// its serving mode. Output goes straight to file descriptors 1 and 2 (no stdio, no
// iostreams), which keeps start-up short and the order of echoes and messages as
// written.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/names.h"
#include "interpreter/syntax.h"

namespace sonvia_cmd {

struct Session {
  bool echo_on = true;           // batch lines are echoed while this holds
  bool output_to_nul = false;    // the whole run's standard output goes to nul
  int error_level = 0;           // left by the last command
  bool failed = false;           // a command of this run failed: a batch then ends with 1
  std::string prompt;            // the current directory and ">", for echoed lines
  std::string_view command;      // the command being carried out, as its messages name it
  Names names;                   // the directories' names, read once for the whole run
  // Buffers kept for the run, so that a line allocates nothing once they have grown.
  Arguments args;
  std::string expanded, message, name;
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
// A command that fails writes one line to standard error, the command as written and
// the reason, and sets `failed`.
void RunLine(std::string_view line, Session& session, bool in_batch);

// Reads `path` and runs it line by line; a line ends at CR LF, LF or CR, and a line
// may be of any length.
void RunBatch(const std::string& path, Session& session);

// Serving mode: command texts, each ended by a NUL byte, read from `in` and carried out
// in order, as /c carries out its text, in one session. What a command writes is not
// written but sent with its answer to `out`, in the order written: records "1 N\n"
// (standard output) or "2 N\n" (standard error), each followed by its N bytes, then
// "= S\n", S the exit status /c would have ended with. Commands may come before the
// earlier ones are answered; answers go out in small groups, and all of them before
// the next wait for commands. The current directory is read as serving starts.
// Returns 0 at the end of `in`, 1 when `out` takes no more.
int Serve(int in, int out);

// The program: `sonvia-cmd /c TEXT`, `/C TEXT` or `/serve`; returns the exit code.
int Main(int argc, char** argv);

}  // namespace sonvia_cmd
