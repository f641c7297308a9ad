// POSIX console: standard output, with a cell model of the screen. On a terminal,
// positions and colours go out as ANSI sequences and keys come in raw mode; anywhere
// else (pipe, file) the bytes go out exactly as written. Only this file knows termios.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cell_model.h"
#include "platform/console.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Code page 437 glyphs for bytes 128-255, as UTF-8.
constexpr const char* kCp437High[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0"};

// DOS colour numbers to ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class TerminalConsole : public Console {
 public:
  TerminalConsole(bool terminal, int columns, int rows)
      : terminal_(terminal), model_(columns, rows, 0x07) {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (terminal_) QueryCursor();
  }
  ~TerminalConsole() override {
    LeaveRaw();
    std::fflush(stdout);
  }

  void Write(std::string_view bytes) override {
    if (terminal_ && !IsWellFormedUtf8(bytes)) {
      std::string shown;
      for (const char b : bytes) {
        const auto c = static_cast<uint8_t>(b);
        if (c >= 128) shown += kCp437High[c - 128]; else shown += b;
      }
      std::fwrite(shown.data(), 1, shown.size(), stdout);
    } else {
      std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    model_.Write(bytes);
  }

  bool Flush() override { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

  int CursorColumn() override { return model_.CursorColumn(); }
  int CursorRow() override { return model_.CursorRow(); }
  void MoveCursor(int column, int row) override {
    model_.MoveCursor(column, row);
    if (terminal_) SendCursor();
  }
  void Window(int& l, int& t, int& r, int& b) override {
    l = model_.left(); t = model_.top(); r = model_.right(); b = model_.bottom();
  }
  void SetWindow(int l, int t, int r, int b) override {
    model_.SetWindow(l, t, r, b);
    if (terminal_) SendCursor();
  }
  int Width() override { return model_.columns(); }
  uint8_t Attribute() override { return model_.attr(); }
  void SetAttribute(uint8_t attr) override {
    model_.set_attr(attr);
    if (!terminal_) return;
    std::fprintf(stdout, "\x1b[0;%d;%d%s%sm", 30 + kAnsiColor[attr & 7], 40 + kAnsiColor[(attr >> 4) & 7],
                 (attr & 8) ? ";1" : "", (attr & 0x80) ? ";5" : "");
  }

  bool KeyAvailable() override {
    if (!pending_.empty()) return true;
    Flush();
    EnterRaw();
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

  uint8_t ReadKey() override {
    Flush();
    if (!pending_.empty()) {
      const auto key = static_cast<uint8_t>(pending_.front());
      pending_.erase(0, 1);
      return key;
    }
    EnterRaw();
    const int c = ReadByte(-1);
    if (c < 0) return 26;
    if (c == 27 && terminal_) return TranslateEscape();
    if (c == 127) return 8;
    if (c == '\n') return 13;
    return static_cast<uint8_t>(c);
  }

  bool ReadLine(std::string& line, std::size_t limit) override {
    Flush();
    LeaveRaw();
    line.clear();
    bool any = false;
    for (;;) {
      const int c = ReadByte(-1);
      if (c < 0) break;
      any = true;
      if (c == '\n') break;
      if (c != '\r' && line.size() < limit) line += static_cast<char>(c);
    }
    // The terminal echoed the line end already; keep the model in step.
    if (terminal_ && any) model_.Write("\r\n");
    return any;
  }

  void TextMode(int) override {}
  ScreenImage ReadImage() override { return model_.Image(); }
  void WriteImage(const ScreenImage& image) override {
    model_.SetImage(image);
    if (!terminal_) return;
    const int save_x = model_.CursorColumn(), save_y = model_.CursorRow();
    const uint8_t save_attr = model_.attr();
    for (int r = 1; r <= kImageRows && r <= model_.rows(); ++r) {
      std::fprintf(stdout, "\x1b[%d;1H", r);
      for (int c = 1; c <= kImageColumns && c <= model_.columns(); ++c) {
        const Cell cell = image[(r - 1) * kImageColumns + c - 1];
        SetAttribute(cell.attr);
        const std::string_view glyph = cell.ch >= 128 ? kCp437High[cell.ch - 128] : std::string_view(reinterpret_cast<const char*>(&cell.ch), 1);
        std::fwrite(glyph.data(), 1, glyph.size(), stdout);
      }
    }
    SetAttribute(save_attr);
    model_.MoveCursor(save_x, save_y);
    SendCursor();
  }

  void ToneOn(unsigned) override {
    if (terminal_) {
      std::fputc(7, stdout);
      Flush();
    }
  }
  void ToneOff() override {}
  void Wait(unsigned milliseconds) override {
    Flush();
    timespec t{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }

 private:
  void SendCursor() {
    std::fprintf(stdout, "\x1b[%d;%dH", model_.top() + model_.CursorRow() - 1, model_.left() + model_.CursorColumn() - 1);
  }

  // Asks the terminal where the cursor stands, with a short time-out; without an
  // answer the cursor is taken to be in column 1.
  void QueryCursor() {
    if (!isatty(STDIN_FILENO)) return;
    EnterRaw();
    std::fputs("\x1b[6n", stdout);
    std::fflush(stdout);
    std::string reply;
    for (;;) {
      const int c = ReadByte(200);
      if (c < 0) break;
      reply += static_cast<char>(c);
      if (c == 'R') break;
    }
    LeaveRaw();
    int row = 0, col = 0;
    const size_t start = reply.rfind("\x1b[");
    if (start != std::string::npos && std::sscanf(reply.c_str() + start, "\x1b[%d;%dR", &row, &col) == 2)
      model_.MoveCursor(col, row);
    else
      pending_ += reply;  // typed ahead: keep it as keys
  }

  void EnterRaw() {
    if (raw_ || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_ = true;
  }
  void LeaveRaw() {
    if (!raw_) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    raw_ = false;
  }

  // One byte of standard input; -1 at its end or after `timeout_ms` (-1: no limit).
  static int ReadByte(int timeout_ms) {
    if (timeout_ms >= 0) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) <= 0) return -1;
    }
    unsigned char c;
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, &c, 1);
      if (n == 1) return c;
      if (n < 0 && errno == EINTR) continue;
      return -1;
    }
  }

  // An escape sequence becomes 0 and the DOS key code; a lone Escape stays 27.
  uint8_t TranslateEscape() {
    const int first = ReadByte(30);
    if (first != '[' && first != 'O') {
      if (first >= 0) pending_ += static_cast<char>(first);
      return 27;
    }
    std::string seq;
    for (;;) {
      const int c = ReadByte(30);
      if (c < 0) break;
      seq += static_cast<char>(c);
      if ((c >= 'A' && c <= 'Z') || c == '~') break;
    }
    static const struct { const char* seq; uint8_t code; } kKeys[] = {
        {"A", 72}, {"B", 80}, {"C", 77}, {"D", 75}, {"H", 71}, {"F", 79},
        {"1~", 71}, {"2~", 82}, {"3~", 83}, {"4~", 79}, {"5~", 73}, {"6~", 81},
        {"P", 59}, {"Q", 60}, {"R", 61}, {"S", 62}, {"11~", 59}, {"12~", 60}, {"13~", 61}, {"14~", 62},
        {"15~", 63}, {"17~", 64}, {"18~", 65}, {"19~", 66}, {"20~", 67}, {"21~", 68}};
    for (const auto& key : kKeys) {
      if (seq == key.seq) {
        pending_ += static_cast<char>(key.code);
        return 0;
      }
    }
    return 27;
  }

  bool terminal_;
  CellModel model_;
  bool raw_ = false;
  termios saved_{};
  std::string pending_;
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
  InstallConsole(std::make_unique<TerminalConsole>(terminal, columns, rows));
  return true;
}

}  // namespace platform
