// POSIX console: standard output, with the cell model of the screen. On a terminal
// the terminal presenter draws the model (terminal_screen.h): only changed cells, every
// byte but 7, 8, 10 and 13 a cell shown as a glyph, so nothing written can drive the
// terminal; what the terminal showed before the start is not known and left alone.
// Keys come from the terminal in raw mode (terminal_keys.h), given back on every way
// out (terminal_mode.h). Anywhere else (pipe, file) the bytes go out exactly as
// written (plain.h), and keys are the bytes of standard input as they come.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/plain.h"
#include "platform/console/posix/terminal_keys.h"
#include "platform/console/posix/terminal_mode.h"
#include "platform/console/posix/terminal_screen.h"

namespace platform {
namespace {

// How long the terminal may take to answer the cursor question at start-up.
constexpr int kCursorReplyMs = 200;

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

// --- Keys ---------------------------------------------------------------------------

// Keys typed at the terminal of standard input, in raw mode while they are read.
class TerminalKeys : public KeySource {
 public:
  explicit TerminalKeys(bool output_terminal)
      : reader_([](char* buffer, std::size_t size, int timeout_ms) {
          return ReadSome(STDIN_FILENO, buffer, size, timeout_ms);
        }),
        output_terminal_(output_terminal) {}

  bool KeyAvailable() override {
    EnterRaw();
    return reader_.KeyAvailable();
  }
  int ReadKey() override {
    EnterRaw();
    return reader_.NextKey();
  }
  // Typed at a terminal while the output goes elsewhere, a line is the terminal's own:
  // its line mode echoes on the terminal, not into the output.
  bool EditsLines() const override { return output_terminal_; }
  int ReadLineByte() override {
    LeaveRaw();
    return reader_.NextByte();
  }
  void Release() override { LeaveRaw(); }

  // What the terminal sent ahead of its answer to the cursor question: keys typed.
  void Feed(std::string_view bytes) { reader_.Feed(bytes); }

 private:
  TerminalKeyReader reader_;
  bool output_terminal_;
};

// Standard input that is no terminal (a pipe, a file): its bytes are the keys, a line
// feed Enter and 127 Backspace, and a line is taken as it comes.
class StreamKeys : public KeySource {
 public:
  bool KeyAvailable() override {
    if (ended_) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
  int ReadKey() override {
    const int c = ReadLineByte();
    if (c == '\n') return 13;
    if (c == 127) return 8;
    return c;
  }
  bool EditsLines() const override { return false; }
  int ReadLineByte() override {
    char c;
    if (ended_ || ReadSome(STDIN_FILENO, &c, 1, -1) <= 0) {
      ended_ = true;
      return -1;
    }
    return static_cast<uint8_t>(c);
  }

 private:
  bool ended_ = false;
};

// --- The terminal -------------------------------------------------------------------

// Draws the model on the terminal of standard output, through stdio's buffer.
class TerminalPresenter : public Presenter {
 public:
  // `keys`: where keys typed ahead of the cursor's answer go; null when the keys come
  // from elsewhere.
  TerminalPresenter(int columns, int rows, TerminalKeys* keys) : screen_(columns, rows), keys_(keys) {}

  void Start(CellModel& model) override { FindCursor(model); }

  void Wrote(std::string_view bytes) override {
    if (bytes.find('\a') != std::string_view::npos) bell_ = true;  // rung when the text is drawn
  }

  // A scroll of the whole screen is the terminal's own: the row that goes is drawn
  // first, so it reaches the terminal's history.
  void BeforeScroll(CellModel& model) override {
    if (!model.WholeScreen()) return;
    screen_.Draw(model, out_);
    screen_.ScrollUp(out_);
    SendOut();
  }

  bool Present(CellModel& model) override {
    if (TakeContinued()) Reclaim(model);  // the shell wrote meanwhile
    screen_.Draw(model, out_);
    if (bell_) out_ += '\a';
    bell_ = false;
    SendOut();
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
  }

  bool Release(CellModel& model) override {
    Present(model);
    screen_.ResetColors(out_);
    SendOut();
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
  }

  void Reclaim(CellModel& model) override {
    model.Forget();
    screen_.Assume();
    FindCursor(model);
  }

 private:
  void SendOut() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

  // Asks the terminal where its cursor stands, with a short time-out. The question
  // goes to the terminal that shows the output and the answer is read from it,
  // whatever standard input is (so "sonvia < file" in the middle of a line still
  // starts a fresh line). Without an answer the cursor is taken to be at the start of
  // the bottom row: below a shell's cursor the screen is blank, so drawing there and
  // scrolling up covers nothing that is shown.
  void FindCursor(CellModel& model) {
    if (!AskCursor(model)) model.MoveCursor(1 - model.left() + 1, model.rows() - model.top() + 1);
  }

  bool AskCursor(CellModel& model) {
    std::fflush(stdout);
    const char* name = ttyname(STDOUT_FILENO);
    const int tty = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (tty < 0) return false;
    // In the background the question would stop the process (a change of the
    // terminal's mode), and the answer belongs to the program in front.
    if (tcgetpgrp(tty) != getpgrp() || !BeginQuestion(tty)) {
      close(tty);
      return false;
    }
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
        reply.append(chunk, static_cast<std::size_t>(got));
        const std::size_t start_of_reply = reply.rfind("\x1b[");
        if (start_of_reply != std::string::npos && reply.find('R', start_of_reply) != std::string::npos) break;
      }
    }
    EndQuestion();
    const std::size_t at = reply.rfind("\x1b[");
    int row = 0, column = 0;
    const bool answered = at != std::string::npos && std::sscanf(reply.c_str() + at, "\x1b[%d;%dR", &row, &column) == 2;
    if (answered) {
      model.MoveCursor(column - model.left() + 1, row - model.top() + 1);
      reply.erase(at);
    }
    // Keys typed ahead of the answer are keys, when the keys come from this terminal.
    if (keys_ != nullptr && SameDevice(tty, STDIN_FILENO)) keys_->Feed(reply);
    close(tty);
    return answered;
  }

  TerminalScreen screen_;
  TerminalKeys* keys_;
  std::string out_;     // drawn, not yet handed to standard output
  bool bell_ = false;
};

// The terminal bell for every tone start; every wait its full time.
class BellTones : public SilentTones {
 public:
  // The console has shown what came before; the bell follows it at once.
  void ToneOn(unsigned) override {
    std::fputc('\a', stdout);
    std::fflush(stdout);
  }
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
  const bool keyboard = isatty(STDIN_FILENO) != 0;
  UseTerminal(keyboard ? STDIN_FILENO : -1, terminal);
  if (terminal || keyboard) CatchTerminalSignals();
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

  std::unique_ptr<KeySource> keys;
  TerminalKeys* terminal_keys = nullptr;
  if (keyboard) {
    auto typed = std::make_unique<TerminalKeys>(terminal);
    terminal_keys = typed.get();
    keys = std::move(typed);
  } else {
    keys = std::make_unique<StreamKeys>();
  }
  std::unique_ptr<Presenter> presenter;
  std::unique_ptr<ToneSink> tones;
  if (terminal) {
    presenter = std::make_unique<TerminalPresenter>(columns, rows, terminal_keys);
    tones = std::make_unique<BellTones>();
  } else {
    presenter = std::make_unique<StdioPresenter>(stdout);
    tones = std::make_unique<SilentTones>();  // never a bell byte into a pipe or a file
  }
  // What a terminal shows is not known; what goes into a pipe or a file starts blank.
  InstallConsole(std::make_unique<Console>(CellModel(columns, rows, 0x07, !terminal), std::move(presenter),
                                           std::move(keys), std::move(tones)));
  return true;
}

// POSIX streams have no text mode.
void UseBinaryStandardOutput() {}

}  // namespace platform
