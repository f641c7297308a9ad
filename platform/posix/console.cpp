// POSIX console: standard output, with a cell model of the screen. On a terminal the
// model is the truth and the terminal is drawn from it (terminal_screen.h): only
// changed cells, every byte but 7, 8, 10 and 13 a cell shown as a glyph, so nothing
// written can drive the terminal. Keys come in raw mode, restored on every way out.
// Anywhere else (pipe, file) the bytes go out exactly as written. Only this file knows
// termios.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "platform/cell_model.h"
#include "platform/console.h"
#include "platform/posix/terminal_keys.h"
#include "platform/posix/terminal_screen.h"

namespace platform {
namespace {

// How long the rest of an escape sequence may take after its Escape, and the answer
// to the cursor query at start-up.
constexpr int kSequenceWaitMs = 50;
constexpr int kCursorReplyMs = 200;

// The terminal the keys come from and its settings before raw mode; the signal
// handlers read them too.
int input_fd = -1;
termios normal_mode{};
volatile sig_atomic_t raw_now = 0;
volatile sig_atomic_t continued = 0;
bool output_terminal = false;

// Raw mode for ReadKey: no line editing, no echo, Enter as 13, Ctrl+S and Ctrl+V as
// keys; Ctrl+C still interrupts.
termios RawOf(const termios& normal) {
  termios raw = normal;
  raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void EnterRaw() {
  if (input_fd < 0 || raw_now) return;
  termios normal;
  if (tcgetattr(input_fd, &normal) != 0) return;
  normal_mode = normal;
  const termios raw = RawOf(normal);
  if (tcsetattr(input_fd, TCSANOW, &raw) == 0) raw_now = 1;
}

void LeaveRaw() {
  if (!raw_now) return;
  tcsetattr(input_fd, TCSANOW, &normal_mode);
  raw_now = 0;
}

// Only async-signal-safe calls from here on: the terminal as it was, then the signal's
// own effect.
void GiveTerminalBack() {
  if (raw_now) tcsetattr(input_fd, TCSANOW, &normal_mode);
  if (output_terminal) {
    const ssize_t ignored = write(STDOUT_FILENO, "\x1b[0m", 4);
    (void)ignored;
  }
}

void OnStopSignal(int);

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
  GiveTerminalBack();
  ::signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered when the handler returns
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
  continued = 1;  // the shell wrote meanwhile: find the cursor again
  errno = saved_errno;
}

void CatchTerminalSignals() {
  static bool done = false;
  if (done) return;
  done = true;
  // SIGPIPE: output into a pipe whose reader has gone; SIGABRT: abort(), after an
  // exception nobody caught too.
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGTSTP}) {
    struct sigaction old {};
    // A signal the parent ignores stays ignored (nohup, a background job).
    if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    Catch(s, s == SIGTSTP ? OnStopSignal : OnEndingSignal);
  }
}

// Up to `size` bytes of `fd` within `timeout_ms` (-1: no limit): the count, 0 after the
// time-out, -1 at the end of input.
int ReadSome(int fd, char* buffer, std::size_t size, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready == 0 ? 0 : -1;
    const ssize_t n = read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<int>(n) : -1;
  }
}

bool SameDevice(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

class TerminalConsole : public ModelConsole {
 public:
  TerminalConsole(bool terminal, int columns, int rows)
      : ModelConsole(columns, rows, 0x07), terminal_(terminal), screen_(columns, rows) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (!terminal_) return;
    // A scroll of the whole screen is the terminal's own: the row that goes is drawn
    // first, so it reaches the terminal's history.
    model_.set_before_scroll([this] {
      if (!model_.WholeScreen()) return;
      screen_.Draw(model_, out_);
      screen_.ScrollUp(out_);
      SendOut();
    });
    FindCursor();
  }
  ~TerminalConsole() override { Release(); }

  void Write(std::string_view bytes) override {
    if (!terminal_) {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    } else if (bytes.find('\a') != std::string_view::npos) {
      bell_ = true;  // rung when the text is drawn
    }
    model_.Write(bytes);
  }

  bool Flush() override {
    Present();
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
  }

  bool KeyAvailable() override {
    if (!keys_.empty()) return true;
    Flush();
    if (input_fd < 0) {
      if (input_ended_) return false;
      pollfd p{STDIN_FILENO, POLLIN, 0};
      return poll(&p, 1, 0) > 0;
    }
    EnterRaw();
    char chunk[256];
    int got;
    while ((got = ReadSome(input_fd, chunk, sizeof chunk, 0)) > 0) decoder_.Feed(std::string_view(chunk, got));
    Decode(false);
    if (keys_.empty() && decoder_.waiting()) {
      got = ReadSome(input_fd, chunk, sizeof chunk, kSequenceWaitMs);
      if (got > 0) decoder_.Feed(std::string_view(chunk, got));
      Decode(got <= 0);
    }
    return !keys_.empty();
  }

  uint8_t ReadKey() override {
    Flush();
    const int key = NextKey();
    return key < 0 ? 26 : static_cast<uint8_t>(key);
  }

  bool ReadLine(std::string& line, std::size_t limit) override {
    Flush();
    if (input_fd >= 0 && terminal_) {
      EnterRaw();
      return EditLine(line, limit, [this] {
        Flush();  // the echo so far shows while the next key is awaited
        return NextKey();
      });
    }
    // Typed at a terminal while the output goes elsewhere: the terminal's own line mode
    // echoes on the terminal, not into the output.
    LeaveRaw();
    return ReadPlainLine(line, limit, [this] { return NextInputByte(); });
  }

  void TextMode(int) override {}

  void ToneOn(unsigned) override {
    if (!terminal_) return;  // never a bell byte into a pipe or a file
    bell_ = true;
    Flush();
  }
  void ToneOff() override {}
  void Wait(unsigned milliseconds) override {
    Flush();
    timespec t{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }

  bool Release() override {
    if (terminal_) {
      Present();
      screen_.ResetColors(out_);
      SendOut();
    }
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    LeaveRaw();
    return flushed;
  }

  void Reclaim() override {
    if (!terminal_) return;
    model_.Fill(Cell{' ', 0x07});
    FindCursor();
    screen_.Assume(model_);
  }

 private:
  void Present() {
    if (!terminal_) return;
    if (continued) {
      continued = 0;
      Reclaim();
    }
    screen_.Draw(model_, out_);
    if (bell_) out_ += '\a';
    bell_ = false;
    SendOut();
  }

  void SendOut() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

  void Decode(bool final) {
    std::string keys;
    decoder_.Decode(keys, final);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
  }

  // The next key, waiting for it; -1 at the end of input.
  int NextKey() {
    if (keys_.empty() && input_fd < 0) {
      const int c = NextInputByte();
      if (c == '\n') return 13;
      if (c == 127) return 8;
      return c;
    }
    EnterRaw();
    while (keys_.empty()) {
      char chunk[256];
      const int got = ReadSome(input_fd, chunk, sizeof chunk, decoder_.waiting() ? kSequenceWaitMs : -1);
      if (got > 0) decoder_.Feed(std::string_view(chunk, got));
      Decode(got <= 0);
      if (got < 0 && keys_.empty()) return -1;
    }
    const auto key = static_cast<uint8_t>(keys_.front());
    keys_.pop_front();
    return key;
  }

  // One byte of standard input as it comes (keys decoded already go first); -1 at its end.
  int NextInputByte() {
    if (!keys_.empty()) {
      const auto key = static_cast<uint8_t>(keys_.front());
      keys_.pop_front();
      return key;
    }
    if (input_ended_) return -1;
    char c;
    if (ReadSome(STDIN_FILENO, &c, 1, -1) <= 0) {
      input_ended_ = true;
      return -1;
    }
    return static_cast<uint8_t>(c);
  }

  // Asks the terminal where its cursor stands, with a short time-out. The question
  // goes to the terminal that shows the output and the answer is read from it,
  // whatever standard input is (so "sonvia < file" in the middle of a line still
  // starts a fresh line). Without an answer the cursor is taken to be at the start of
  // the bottom row: below a shell's cursor the screen is blank, so drawing there and
  // scrolling up covers nothing that is shown.
  void FindCursor() {
    if (!AskCursor()) model_.MoveCursor(1 - model_.left() + 1, model_.rows() - model_.top() + 1);
  }

  bool AskCursor() {
    std::fflush(stdout);
    const char* name = ttyname(STDOUT_FILENO);
    const int tty = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (tty < 0) return false;
    termios saved;
    // In the background the question would stop the process (a change of the
    // terminal's mode), and the answer belongs to the program in front.
    if (tcgetpgrp(tty) != getpgrp() || tcgetattr(tty, &saved) != 0) {
      close(tty);
      return false;
    }
    const termios quiet = RawOf(saved);
    tcsetattr(tty, TCSANOW, &quiet);
    std::string reply;
    if (write(tty, "\x1b[6n", 4) == 4) {
      timespec start;
      clock_gettime(CLOCK_MONOTONIC, &start);
      for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        char chunk[64];
        const int got = spent >= kCursorReplyMs ? 0 : ReadSome(tty, chunk, sizeof chunk, static_cast<int>(kCursorReplyMs - spent));
        if (got <= 0) break;
        reply.append(chunk, got);
        const std::size_t start_of_reply = reply.rfind("\x1b[");
        if (start_of_reply != std::string::npos && reply.find('R', start_of_reply) != std::string::npos) break;
      }
    }
    tcsetattr(tty, TCSANOW, &saved);
    const std::size_t at = reply.rfind("\x1b[");
    int row = 0, column = 0;
    const bool answered = at != std::string::npos && std::sscanf(reply.c_str() + at, "\x1b[%d;%dR", &row, &column) == 2;
    if (answered) {
      model_.MoveCursor(column - model_.left() + 1, row - model_.top() + 1);
      reply.erase(at);
    }
    // Keys typed ahead of the answer are keys, when the keys come from this terminal.
    if (input_fd >= 0 && SameDevice(tty, input_fd)) decoder_.Feed(reply);
    close(tty);
    return answered;
  }

  bool terminal_;
  TerminalScreen screen_;
  std::string out_;     // drawn, not yet handed to standard output
  bool bell_ = false;
  KeyDecoder decoder_;
  std::deque<char> keys_;
  bool input_ended_ = false;
};

}  // namespace

bool SetupSystemConsole() {
  struct stat st;
  if (fstat(STDOUT_FILENO, &st) != 0) {
    std::fputs("No way to get the console handle\r\n", stderr);
    return false;
  }
  const bool terminal = isatty(STDOUT_FILENO) != 0;
  int columns = 80, rows = 25;
  if (terminal) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns = ws.ws_col;
      rows = ws.ws_row;
    }
  }
  InstallConsole(nullptr);  // the console before gives the terminal back first
  output_terminal = terminal;
  input_fd = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
  if (terminal || input_fd >= 0) CatchTerminalSignals();
  InstallConsole(std::make_unique<TerminalConsole>(terminal, columns, rows));
  return true;
}

// POSIX streams have no text mode.
void UseBinaryStandardOutput() {}

}  // namespace platform
