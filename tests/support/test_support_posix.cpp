/*
 * Gives the shared test helpers their POSIX form, from scratch directories and a swapped standard
 * input to child processes run with captured output. Run hands the child three pipes, feeds and
 * drains them from one poll loop, and collects the exit status only after that loop ends.
 * BuildProgram builds on BinDir, which asks /proc for the running executable, so the result does
 * not depend on the current directory.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/test_support.h"

extern char** environ;

namespace testing_support {

ScopedTempDir::ScopedTempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the chosen name over the six X's, so it needs
  // this writable string.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/sonvia-test-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

std::string ScopedTempDir::operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

std::vector<std::string> StartArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::string ConsoleText(std::string_view text) { return std::string(text); }

ScopedStandardInput::ScopedStandardInput(const std::string& path) : saved_(dup(STDIN_FILENO)), file_(-1) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) throw std::runtime_error("cannot read standard input from " + path);
  // Descriptor 0 now refers to the open file by itself. dup2 does not copy the close-on-exec flag,
  // so child processes inherit this input.
  close(fd);
}

ScopedStandardInput::~ScopedStandardInput() {
  dup2(static_cast<int>(saved_), STDIN_FILENO);
  close(static_cast<int>(saved_));
}

std::string BinDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink adds no terminating NUL, so the length has to come from `n`.
  std::string self(buf, static_cast<std::size_t>(n));
  return self.substr(0, self.rfind('/'));
}

std::string BuildProgram(std::string_view name) { return BinDir() + "/" + std::string(name); }

// With PATH "/a::/b" this tries /a/name, ./name and /b/name in turn. An unset PATH acts as one
// empty entry.
std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    // This must come before the next step: npos + 1 wraps to 0, which would try the last entry
    // forever.
    if (colon == std::string_view::npos) return "";
    rest = rest.substr(colon + 1);
  }
}

RunResult Run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var = *e;
    const std::string key(var.substr(0, var.find('=')));
    // Overridden names are dropped here and only those with a value come back below, so nullopt
    // unsets a variable and none appears twice.
    if (options.env.count(key) == 0) env_strings.emplace_back(var);
  }
  for (const auto& [key, value] : options.env)
    if (value) env_strings.push_back(key + "=" + *value);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is full, as growing it could move the strings.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from holding the parent's ends; with a copy of in[1] it would
  // never see its input end. The dup2 copies at 0 to 2 survive.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, options.errors_to_out ? out[1] : err[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid;
  RunResult result;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While the parent held a write end, reads from that pipe would never report the end.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    // posix_spawn returns the error number itself; exit_code keeps its -1.
    result.err = std::string("cannot start: ") + std::strerror(rc);
    return result;
  }
  // Feed stdin and drain both outputs together, so a chatty child never blocks.
  signal(SIGPIPE, SIG_IGN);
  std::size_t fed = 0;
  int in_fd = in[1];
  if (options.stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int open_outputs = 2;
  char buf[65536];
  while (open_outputs > 0 || in_fd >= 0) {
    // poll skips negative descriptors, so a finished stream keeps its slot as -1.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // A hang-up can arrive with bytes still in the pipe, so only a read that returns nothing
      // closes the stream.
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open_outputs;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in_fd, options.stdin_text.data() + fed, options.stdin_text.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      // A child that stops reading ends the feeding, while its output is still collected.
      if (n <= 0 || fed == options.stdin_text.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
