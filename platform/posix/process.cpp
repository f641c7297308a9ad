// Program start on POSIX with posix_spawn, which reports a failed exec to the caller;
// a served program is spoken to over a socket pair, so that writing to one that has
// ended gives an error (MSG_NOSIGNAL) instead of SIGPIPE.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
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

// The DOS code for a start that posix_spawn refused with `rc`.
uint16_t StartFailureCode(int rc, const std::string& path) {
  return rc == ENOENT ? NotFoundCode(path) : DosCodeFromNative(rc, dos::kAccessDenied);
}

// Waits for `pid` to end; its exit status, or -1 when it died of a signal (its number
// then goes into `signal`, which is 0 otherwise) or its end cannot be learnt (SIGCHLD
// ignored by whoever started us): then it must not count as one that ended with 0.
int WaitFor(pid_t pid, int* signal = nullptr) {
  int status = 0;
  int waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (signal != nullptr) *signal = waited == pid && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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
  last_signal = 0;
  if (rc != 0) {
    last_status = -1;
    const uint16_t code = StartFailureCode(rc, path);
    SetDosError(code);
    return code;
  }
  last_status = WaitFor(pid, &last_signal);
  TheConsole().Reclaim();
  SetDosError(0);
  return 0;
}

int LastExitStatus() { return last_status; }
int LastExitSignal() { return last_signal; }

// Commands go out in groups of this many (or when an answer is waited for): one
// write for many of them, while the program still has the earlier ones to do.
constexpr std::size_t kSendGroup = 16;
// The longest record header that is read ("= -2147483648"), and the most bytes one
// record may carry (sonvia-cmd sends its output in parts of about 64 KiB).
constexpr std::size_t kMaxHeader = 24;
constexpr std::size_t kMaxRecord = std::size_t{1} << 24;

struct ServedProgram::Impl {
  pid_t pid = -1;
  int socket = -1;       // ours, non-blocking; the program has the other end as 0 and 3
  std::string out;       // commands not yet sent, from out_at on
  std::size_t out_at = 0;
  std::size_t grouped = 0;  // commands put in `out` since it was last sent
  std::size_t unanswered = 0;
  std::string in;        // what came back and is not yet taken, from in_at on
  std::size_t in_at = 0;

  // Ends the program: its input closed, and, when `now` holds, killed, so that it
  // carries out nothing more; then waited for.
  void End(bool now) {
    if (socket < 0) return;
    if (now) kill(pid, SIGKILL);
    close(socket);
    socket = -1;
    WaitFor(pid);
    unanswered = 0;
    out.clear();
    out_at = 0;
  }
  ~Impl() { End(unanswered > 0); }

  // Sends what the socket takes now of the commands waiting. A program that no
  // longer reads gets nothing more; its answers are still read.
  void Push() {
    grouped = 0;
    while (out_at < out.size()) {
      const ssize_t n = send(socket, out.data() + out_at, out.size() - out_at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n <= 0) break;
      out_at += static_cast<std::size_t>(n);
    }
    out.clear();
    out_at = 0;
  }

  // Moves what can be moved both ways; with `wait`, waits until something can. False
  // at the end of the program's answers, or when the socket fails.
  bool Exchange(bool wait) {
    pollfd p{socket, static_cast<short>(POLLIN | (out_at < out.size() ? POLLOUT : 0)), 0};
    int ready;
    while ((ready = poll(&p, 1, wait ? -1 : 0)) < 0 && errno == EINTR) {
    }
    if (ready < 0) return false;
    if ((p.revents & POLLOUT) != 0) Push();
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
    in.erase(0, in_at);  // what was taken; a record begun stays
    in_at = 0;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n > 0) in.append(buffer, static_cast<std::size_t>(n));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }

  enum class Kind { kIncomplete, kOutput, kEnd, kBroken };
  struct Record {
    Kind kind;
    int value = 0;  // the stream (1 or 2) of an output record, the status of the end
    std::string_view bytes = {};
  };
  // The next record of what came back, taken from `in` unless it is incomplete.
  Record Take() {
    const std::string_view rest = std::string_view(in).substr(in_at);
    const std::size_t line_end = rest.substr(0, kMaxHeader).find('\n');
    if (line_end == std::string_view::npos) return {rest.size() < kMaxHeader ? Kind::kIncomplete : Kind::kBroken};
    const std::string_view header = rest.substr(0, line_end);
    if (header.size() < 3 || header[1] != ' ') return {Kind::kBroken};
    long long number = 0;
    const char* const digits_end = header.data() + header.size();
    const auto [end, error] = std::from_chars(header.data() + 2, digits_end, number);
    if (error != std::errc() || end != digits_end) return {Kind::kBroken};
    if (header[0] == '=') {
      if (number < INT_MIN || number > INT_MAX) return {Kind::kBroken};
      in_at += line_end + 1;
      return {Kind::kEnd, static_cast<int>(number)};
    }
    if ((header[0] != '1' && header[0] != '2') || number < 0 || static_cast<unsigned long long>(number) > kMaxRecord)
      return {Kind::kBroken};
    const std::size_t size = static_cast<std::size_t>(number);
    if (rest.size() - line_end - 1 < size) return {Kind::kIncomplete};
    in_at += line_end + 1 + size;
    return {Kind::kOutput, header[0] - '0', rest.substr(line_end + 1, size)};
  }
};

ServedProgram::ServedProgram() : impl_(std::make_unique<Impl>()) {}
ServedProgram::~ServedProgram() = default;

uint16_t ServedProgram::Start(std::string_view program, std::string_view argument) {
  impl_->End(impl_->unanswered > 0);
  TheConsole().Release();
  std::fflush(stderr);
  const std::string path(program);
  int ends[2];
  if (path.empty()) {
    SetDosError(dos::kFileNotFound);
    return dos::kFileNotFound;
  }
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    const uint16_t code = DosCodeFromNative(errno, dos::kTooManyOpenFiles);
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
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  impl_->pid = pid;
  impl_->socket = ends[0];
  SetDosError(0);
  return 0;
}

bool ServedProgram::Send(std::string_view command) {
  Impl& s = *impl_;
  if (s.socket < 0) return false;
  s.out.append(command);
  s.out += '\0';
  ++s.unanswered;
  if (++s.grouped >= kSendGroup) s.Push();
  return true;
}

std::optional<int> ServedProgram::Receive() {
  Impl& s = *impl_;
  if (s.socket < 0 || s.unanswered == 0) return std::nullopt;
  bool shown = false;  // the console was given back for what the command wrote
  const auto ended = [&]() -> std::optional<int> {
    s.End(true);
    if (shown) TheConsole().Reclaim();
    return std::nullopt;
  };
  for (int looks = 0;;) {
    const Impl::Record record = s.Take();
    if (record.kind == Impl::Kind::kBroken) return ended();  // not the answer of a serving sonvia-cmd
    if (record.kind == Impl::Kind::kEnd) {
      --s.unanswered;
      if (shown) TheConsole().Reclaim();
      return record.value;
    }
    if (record.kind == Impl::Kind::kOutput) {
      if (!shown) {
        TheConsole().Release();
        std::fflush(stderr);
        shown = true;
      }
      for (std::string_view rest = record.bytes; !rest.empty();) {
        const ssize_t n = write(record.value, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // as the program's own write would have failed
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      continue;
    }
    // Everything waiting goes out first; what was written shows before a real wait.
    if (looks == 0) s.Push();
    if (looks == 1) TheConsole().Flush();
    if (!s.Exchange(looks++ > 0)) return ended();
  }
}

bool CanServe(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  return program.substr(slash == std::string_view::npos ? 0 : slash + 1) == "sonvia-cmd";
}

// sonvia-cmd takes every name literally.
bool InterpreterExpandsWildcards() { return false; }
bool InterpreterExpandsVariables() { return false; }

}  // namespace platform
