#include "platform/console/posix/terminal_mode.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <vector>

namespace platform {
namespace {

// Read by the signal handlers too: each written before the flag that says it holds.
int input_fd = -1;
termios normal_mode{};
volatile sig_atomic_t raw_now = 0;
bool output_terminal = false;
int question_fd = -1;
termios question_saved{};
volatile sig_atomic_t question_now = 0;
volatile sig_atomic_t continued = 0;

// Only async-signal-safe calls from here on: the terminal as it was, then the signal's
// own effect.
void GiveTerminalBack() {
  if (question_now) tcsetattr(question_fd, TCSANOW, &question_saved);
  if (raw_now) tcsetattr(input_fd, TCSANOW, &normal_mode);
  if (output_terminal) {
    const ssize_t ignored = write(STDOUT_FILENO, "\x1b[0m", 4);
    (void)ignored;
  }
}

// Interrupted system calls resume: a write blocked when the program is stopped must go
// on after `fg` rather than fail (stdio would keep the failure as an error).
void Catch(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  GiveTerminalBack();
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns, and ends the process
  errno = saved_errno;
}

void OnStopSignal(int) {
  const int saved_errno = errno;
  const bool was_raw = raw_now;
  GiveTerminalBack();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until continued
  Catch(SIGTSTP, OnStopSignal);
  if (was_raw) {
    const termios raw = RawOf(normal_mode);
    tcsetattr(input_fd, TCSANOW, &raw);
  }
  continued = 1;
  errno = saved_errno;
}

// The signals whose default action ends the process. SIGKILL cannot be caught;
// SIGFPE, SIGSEGV and SIGBUS become runtime errors (faults.cpp), which give the
// terminal back on the termination path.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2,
                              SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
#endif
  return signals;
}

}  // namespace

termios RawOf(const termios& normal) {
  termios raw = normal;
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void UseTerminal(int fd, bool terminal_output) {
  LeaveRaw();
  input_fd = fd;
  output_terminal = terminal_output;
}

void EnterRaw() {
  if (input_fd < 0 || raw_now) return;
  termios normal;
  if (tcgetattr(input_fd, &normal) != 0) return;
  normal_mode = normal;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const termios raw = RawOf(normal);
  raw_now = 1;  // before the change: a signal in between puts back what is saved
  if (tcsetattr(input_fd, TCSANOW, &raw) != 0) raw_now = 0;
}

void LeaveRaw() {
  if (!raw_now) return;
  tcsetattr(input_fd, TCSANOW, &normal_mode);
  raw_now = 0;
}

bool BeginQuestion(int fd) {
  termios saved;
  if (tcgetattr(fd, &saved) != 0) return false;
  question_fd = fd;
  question_saved = saved;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  question_now = 1;
  const termios quiet = RawOf(saved);
  if (tcsetattr(fd, TCSANOW, &quiet) != 0) {
    question_now = 0;
    return false;
  }
  return true;
}

void EndQuestion() {
  if (!question_now) return;
  tcsetattr(question_fd, TCSANOW, &question_saved);
  question_now = 0;
}

void CatchTerminalSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  std::vector<int> signals = EndingSignals();
  signals.push_back(SIGTSTP);
  for (const int s : signals) {
    struct sigaction old {};
    // A signal the parent ignores stays ignored (nohup, a background job), and one that
    // has a handler already keeps it.
    if (sigaction(s, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
    Catch(s, s == SIGTSTP ? OnStopSignal : OnEndingSignal);
  }
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace platform
