// Program start on POSIX with posix_spawn, which reports a failed exec to the caller.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/process.h"

extern char** environ;

namespace platform {
namespace {
int last_status = -1;
int last_signal = 0;
}  // namespace

uint16_t RunProgram(std::string_view program, std::string_view arguments) {
  // The child shares the console: what was written shows first, and a terminal is in
  // its normal mode for it.
  TheConsole().Release();
  std::fflush(stderr);
  // argv: "-", the switch, then the rest of the text as one argument, quotes intact.
  std::string name = "-", first, rest;
  const std::size_t blank = arguments.find(' ');
  first = std::string(arguments.substr(0, blank));
  if (blank != std::string_view::npos) rest = std::string(arguments.substr(blank + 1));
  std::vector<char*> argv{name.data()};
  if (!arguments.empty()) argv.push_back(first.data());
  if (blank != std::string_view::npos) argv.push_back(rest.data());
  argv.push_back(nullptr);

  const std::string path(program);
  pid_t pid;
  const int rc = path.empty() ? ENOENT : posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  last_signal = 0;
  if (rc != 0) {
    last_status = -1;
    const uint16_t code = rc == ENOENT ? NotFoundCode(path) : DosCodeFromNative(rc, 5);
    SetDosError(code);
    return code;
  }
  int status = 0;
  int waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  TheConsole().Reclaim();
  // A child whose end cannot be learnt (SIGCHLD ignored by whoever started us) has no
  // exit status: it must not count as one that ended with 0.
  last_status = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  last_signal = waited == pid && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  SetDosError(0);
  return 0;
}

int LastExitStatus() { return last_status; }
int LastExitSignal() { return last_signal; }

// sonvia-cmd takes every name literally.
bool InterpreterExpandsWildcards() { return false; }
bool InterpreterExpandsVariables() { return false; }

}  // namespace platform
