// Program start on POSIX with posix_spawn, which reports a failed exec to the caller;
// a served program is spoken to over a socket pair, so that writing to one that has
// ended gives an error (MSG_NOSIGNAL) instead of SIGPIPE.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The DOS code for a start that posix_spawn refused with `rc`.
uint16_t StartFailureCode(int rc, const std::string& path) {
  return rc == ENOENT ? NotFoundCode(path) : DosCodeFromNative(rc, 5);
}

// Waits for `pid` to end; its exit status, or -1 when it died of a signal or its end
// cannot be learnt (SIGCHLD ignored by whoever started us): then it must not count as
// one that ended with 0.
int WaitFor(pid_t pid) {
  int status = 0;
  int waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
  if (rc != 0) {
    last_status = -1;
    const uint16_t code = StartFailureCode(rc, path);
    SetDosError(code);
    return code;
  }
  last_status = WaitFor(pid);
  TheConsole().Reclaim();
  SetDosError(0);
  return 0;
}

int LastExitStatus() { return last_status; }

struct ServedProgram::Impl {
  pid_t pid = -1;
  int socket = -1;  // ours; the program has the other end as descriptors 0 and 3
  std::string request, reply;

  void End() {
    if (socket < 0) return;
    close(socket);
    socket = -1;
    WaitFor(pid);
  }
  ~Impl() { End(); }
};

ServedProgram::ServedProgram() : impl_(std::make_unique<Impl>()) {}
ServedProgram::~ServedProgram() = default;

uint16_t ServedProgram::Start(std::string_view program, std::string_view argument) {
  impl_->End();
  TheConsole().Release();
  std::fflush(stderr);
  const std::string path(program);
  int ends[2];
  if (path.empty()) {
    SetDosError(2);
    return 2;
  }
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    const uint16_t code = DosCodeFromNative(errno, 4);
    SetDosError(code);
    return code;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  std::string name = "-", arg(argument);
  char* argv[] = {name.data(), arg.data(), nullptr};
  pid_t pid;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (rc != 0) {
    close(ends[0]);
    const uint16_t code = StartFailureCode(rc, path);
    SetDosError(code);
    return code;
  }
  impl_->pid = pid;
  impl_->socket = ends[0];
  SetDosError(0);
  return 0;
}

std::optional<int> ServedProgram::Carry(std::string_view command) {
  Impl& s = *impl_;
  if (s.socket < 0) return std::nullopt;
  // What was written shows before what the program writes about this command.
  TheConsole().Release();
  std::fflush(stderr);
  s.request.assign(command);
  s.request += '\0';
  for (std::string_view rest = s.request; !rest.empty();) {
    const ssize_t n = send(s.socket, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s.End();
      return std::nullopt;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  s.reply.clear();
  char buffer[64];
  // Awake for a short while before it sleeps: a move is answered within microseconds,
  // and a task switch each way would cost more than the move.
  int tries = 20000;
  while (s.reply.find('\n') == std::string::npos) {
    const ssize_t n = recv(s.socket, buffer, sizeof buffer, tries > 0 ? MSG_DONTWAIT : 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && tries-- > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || s.reply.size() > 64) {
      s.End();
      TheConsole().Reclaim();  // it may have written before it ended
      return std::nullopt;
    }
    s.reply.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0, wrote = 0;
  if (std::sscanf(s.reply.c_str(), "%d %d", &status, &wrote) != 2 || s.reply.find('\n') + 1 != s.reply.size()) {
    s.End();  // not the answer of a serving sonvia-cmd
    TheConsole().Reclaim();
    return std::nullopt;
  }
  if (wrote != 0) TheConsole().Reclaim();
  return status;
}

bool ServedProgram::running() const { return impl_->socket >= 0; }

bool CanServe(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  return program.substr(slash == std::string_view::npos ? 0 : slash + 1) == "sonvia-cmd";
}

// sonvia-cmd takes every name literally.
bool InterpreterExpandsWildcards() { return false; }
bool InterpreterExpandsVariables() { return false; }

}  // namespace platform
