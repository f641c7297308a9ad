// Win32 console: standard output. When it is a console, the console API holds the
// cells and does the work (positions, attributes, the screen image, keys); every byte
// but 7, 8, 10 and 13 is a cell there, a tab too. When it is redirected to a pipe or
// a file, the bytes go out exactly as written (the program writes CR LF itself) and a
// cell model keeps the positions, as on POSIX. Only this file knows the console API.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cell_model.h"
#include "platform/console.h"
#include "platform/dos_keys.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(handle, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

void ReportOnStandardError(std::string_view message) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err != nullptr && err != INVALID_HANDLE_VALUE) WriteAll(err, message);
}

// --- Keys ---------------------------------------------------------------------------

// The keys that arrive as 0 and a DOS key code, by virtual key code.
struct VirtualKey {
  WORD vk;
  SpecialKey key;
};

constexpr VirtualKey kSpecialKeys[] = {
    {VK_F1, SpecialKey::kF1},         {VK_F2, SpecialKey::kF2},       {VK_F3, SpecialKey::kF3},
    {VK_F4, SpecialKey::kF4},         {VK_F5, SpecialKey::kF5},       {VK_F6, SpecialKey::kF6},
    {VK_F7, SpecialKey::kF7},         {VK_F8, SpecialKey::kF8},       {VK_F9, SpecialKey::kF9},
    {VK_F10, SpecialKey::kF10},       {VK_F11, SpecialKey::kF11},     {VK_F12, SpecialKey::kF12},
    {VK_HOME, SpecialKey::kHome},     {VK_UP, SpecialKey::kUp},       {VK_PRIOR, SpecialKey::kPageUp},
    {VK_LEFT, SpecialKey::kLeft},     {VK_RIGHT, SpecialKey::kRight}, {VK_END, SpecialKey::kEnd},
    {VK_DOWN, SpecialKey::kDown},     {VK_NEXT, SpecialKey::kPageDown}, {VK_INSERT, SpecialKey::kInsert},
    {VK_DELETE, SpecialKey::kDelete},
};

// The bytes one key-down event gives: nothing for a modifier or lock key alone, one
// byte for a character, 0 and the DOS key code for a special key.
std::string TranslateKey(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return {};
  const WORD vk = key.wVirtualKeyCode;
  switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
      return {};
    default:
      break;
  }
  const DWORD state = key.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  for (const VirtualKey& k : kSpecialKeys) {
    if (k.vk == vk) return std::string{'\0', static_cast<char>(DosKeyCode(k.key, shift, ctrl, alt))};
  }
  if (vk == VK_TAB && shift && !ctrl && !alt) return std::string{'\0', static_cast<char>(kShiftTabCode)};
  const char ch = key.uChar.AsciiChar;
  // Alt with a key gives the key's scan code; AltGr (Ctrl with right Alt) types characters.
  if (alt && !ctrl) {
    const uint8_t code = AltKeyCode(static_cast<uint8_t>(key.wVirtualScanCode));
    if (code != 0) return std::string{'\0', static_cast<char>(code)};
  }
  if (ch != 0) return std::string(1, ch);
  return {};
}

// Keyboard, line input and tones over any screen: the same whether the output is a
// console (Screen = Console) or not (Screen = ModelConsole).
template <class Screen>
class Win32Keyboard : public Screen {
 public:
  template <class... ScreenArgs>
  explicit Win32Keyboard(ScreenArgs... args) : Screen(args...), in_(GetStdHandle(STD_INPUT_HANDLE)) {
    DWORD mode = 0;
    in_console_ = in_ != nullptr && in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, &mode);
  }

  bool KeyAvailable() override {
    if (!pending_.empty()) return true;
    this->Flush();
    if (!in_console_) return InputWaiting();
    // Drop what is no key (mouse, focus, key releases, Shift alone) on the way.
    for (;;) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!PeekConsoleInputA(in_, &record, 1, &count) || count == 0) return false;
      if (record.EventType == KEY_EVENT && !TranslateKey(record.Event.KeyEvent).empty()) return true;
      ReadConsoleInputA(in_, &record, 1, &count);
    }
  }

  uint8_t ReadKey() override {
    this->Flush();
    const int key = NextKey();
    return key < 0 ? 26 : static_cast<uint8_t>(key);
  }

  bool ReadLine(std::string& line, std::size_t limit) override {
    this->Flush();
    if (!in_console_) return Console::ReadPlainLine(line, limit, [this] { return ReadByte(); });
    return this->EditLine(line, limit, [this] { return NextKey(); });
  }

  void TextMode(int) override {}

  void ToneOn(unsigned hertz) override { tone_hertz_ = hertz; }
  void ToneOff() override { tone_hertz_ = 0; }
  void Wait(unsigned milliseconds) override {
    this->Flush();
    const ULONGLONG start = GetTickCount64();
    // Beep sounds the tone for the whole wait; where it cannot (a frequency out of its
    // range, a system that returns at once) the rest of the time is slept.
    if (tone_hertz_ >= 37 && tone_hertz_ <= 32767) Beep(tone_hertz_, milliseconds);
    const ULONGLONG spent = GetTickCount64() - start;
    if (spent < milliseconds) Sleep(static_cast<DWORD>(milliseconds - spent));
  }

 private:
  // The next key, waiting for it; -1 at the end of input.
  int NextKey() {
    if (pending_.empty()) {
      if (!in_console_) {
        const int c = ReadByte();
        return c == '\n' ? 13 : c;
      }
      while (pending_.empty()) {
        INPUT_RECORD record;
        DWORD count = 0;
        if (!ReadConsoleInputA(in_, &record, 1, &count) || count == 0) return -1;
        if (record.EventType != KEY_EVENT) continue;
        const std::string bytes = TranslateKey(record.Event.KeyEvent);
        for (WORD i = 0; i < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++i) pending_ += bytes;
      }
    }
    const auto key = static_cast<uint8_t>(pending_.front());
    pending_.erase(0, 1);
    return key;
  }

  // Standard input that is no console: a pipe has bytes waiting, a file always has.
  bool InputWaiting() {
    if (input_ended_ || in_ == nullptr || in_ == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(in_) != FILE_TYPE_PIPE) return true;
    DWORD available = 0;
    return PeekNamedPipe(in_, nullptr, 0, nullptr, &available, nullptr) && available > 0;
  }

  // One byte of standard input that is no console; -1 at its end.
  int ReadByte() {
    if (!pending_.empty()) {
      const auto c = static_cast<uint8_t>(pending_.front());
      pending_.erase(0, 1);
      return c;
    }
    char chunk[512];
    DWORD got = 0;
    if (input_ended_ || in_ == nullptr || in_ == INVALID_HANDLE_VALUE ||
        !::ReadFile(in_, chunk, sizeof chunk, &got, nullptr) || got == 0) {
      input_ended_ = true;
      return -1;
    }
    pending_.assign(chunk + 1, got - 1);
    return static_cast<uint8_t>(chunk[0]);
  }

  HANDLE in_;
  bool in_console_ = false;
  bool input_ended_ = false;
  std::string pending_;   // the second byte of a special key, or input read ahead
  unsigned tone_hertz_ = 0;
};

// --- Standard output is a console ---------------------------------------------------

// The screen is the visible part of the screen buffer, as wide as the buffer. Positions
// are asked of the console each time, because a started program moves the cursor too.
class ConsoleScreen : public Win32Keyboard<Console> {
 public:
  ConsoleScreen(HANDLE out, const CONSOLE_SCREEN_BUFFER_INFO& info, DWORD mode)
      : out_(out), attr_(static_cast<uint8_t>(info.wAttributes & 0xFF)), mode_(mode) {
    TakeMode();
    FollowScreen();
  }
  ~ConsoleScreen() override { SetConsoleMode(out_, mode_); }

  // A started program gets the console's mode as we found it.
  bool Release() override {
    SetConsoleMode(out_, mode_);
    return Flush();
  }
  void Reclaim() override { TakeMode(); }

  void Write(std::string_view bytes) override {
    int columns, rows, top;
    if (!Geometry(columns, rows, top)) return;
    if (whole_screen_) WriteOnScreen(bytes);
    else WriteInWindow(bytes, top);
  }

  bool Flush() override { return !failed_; }

  int CursorColumn() override {
    FollowScreen();
    CONSOLE_SCREEN_BUFFER_INFO info;
    return GetConsoleScreenBufferInfo(out_, &info) ? info.dwCursorPosition.X + 1 - left_ + 1 : 1;
  }
  int CursorRow() override {
    FollowScreen();
    CONSOLE_SCREEN_BUFFER_INFO info;
    return GetConsoleScreenBufferInfo(out_, &info) ? info.dwCursorPosition.Y - info.srWindow.Top + 1 - top_ + 1 : 1;
  }
  void MoveCursor(int column, int row) override {
    FollowScreen();
    int columns, rows, top;
    if (!Geometry(columns, rows, top)) return;
    const int x = left_ + column - 1, y = top_ + row - 1;
    if (column < 1 || row < 1 || x > right_ || y > bottom_) return;
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(x - 1), static_cast<SHORT>(top + y - 2)});
  }
  void Window(int& left, int& top, int& right, int& bottom) override {
    FollowScreen();
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
  }
  void SetWindow(int left, int top, int right, int bottom) override {
    int columns, rows, screen_top;
    if (!Geometry(columns, rows, screen_top)) return;
    if (left < 1 || top < 1 || right > columns || bottom > rows || left > right || top > bottom) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    whole_screen_ = left == 1 && top == 1 && right == columns && bottom == rows;
    MoveCursor(1, 1);
  }
  int Width() override {
    int columns, rows, top;
    return Geometry(columns, rows, top) ? columns : 80;
  }

  uint8_t Attribute() override { return attr_; }
  void SetAttribute(uint8_t attr) override {
    attr_ = attr;
    SetConsoleTextAttribute(out_, attr);
  }

  ScreenImage ReadImage() override {
    std::vector<CHAR_INFO> cells(kImageColumns * kImageRows, CHAR_INFO{});
    for (CHAR_INFO& c : cells) {
      c.Char.AsciiChar = ' ';
      c.Attributes = attr_;
    }
    SMALL_RECT region = ImageRegion();
    ReadConsoleOutputA(out_, cells.data(), COORD{kImageColumns, kImageRows}, COORD{0, 0}, &region);
    ScreenImage image;
    for (std::size_t i = 0; i < image.size(); ++i)
      image[i] = Cell{static_cast<uint8_t>(cells[i].Char.AsciiChar), static_cast<uint8_t>(cells[i].Attributes & 0xFF)};
    return image;
  }
  void WriteImage(const ScreenImage& image) override {
    std::vector<CHAR_INFO> cells(image.size());
    for (std::size_t i = 0; i < image.size(); ++i) {
      cells[i].Char.AsciiChar = static_cast<char>(image[i].ch);
      cells[i].Attributes = image[i].attr;
    }
    SMALL_RECT region = ImageRegion();
    WriteConsoleOutputA(out_, cells.data(), COORD{kImageColumns, kImageRows}, COORD{0, 0}, &region);
  }

 private:
  // A window that is the whole screen stays so when the console changes its size.
  void FollowScreen() {
    int columns, rows, top;
    if (!whole_screen_ || !Geometry(columns, rows, top)) return;
    left_ = top_ = 1;
    right_ = columns;
    bottom_ = rows;
  }

  // The screen's size and where its top row lies in the buffer.
  bool Geometry(int& columns, int& rows, int& top) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
    columns = info.dwSize.X;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    top = info.srWindow.Top + 1;
    return true;
  }

  SMALL_RECT ImageRegion() {
    int columns, rows, top = 1;
    Geometry(columns, rows, top);
    return SMALL_RECT{0, static_cast<SHORT>(top - 1), kImageColumns - 1, static_cast<SHORT>(top - 1 + kImageRows - 1)};
  }

  // The window is the whole screen: runs of characters go through WriteConsoleA, and
  // a line feed at the bottom of the buffer lets the console scroll, so the scroll-back
  // is kept. The control bytes and the right edge are handled here, because consoles
  // differ there (a line feed that also returns, a wrap put off until the next byte).
  void WriteOnScreen(std::string_view bytes) {
    while (!bytes.empty() && !failed_) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!GetConsoleScreenBufferInfo(out_, &info)) {
        failed_ = true;
        return;
      }
      COORD at = info.dwCursorPosition;
      const auto c = static_cast<uint8_t>(bytes.front());
      if (IsControl(c)) {
        bytes.remove_prefix(1);
        if (c == 7) {
          Put("\a");  // rings, moves nothing
          continue;
        }
        if (c == 8 && at.X > 0) --at.X;
        if (c == 13) at.X = 0;
        if (c == 10) {
          if (at.Y + 1 < info.dwSize.Y) {
            ++at.Y;
          } else {
            const SHORT column = at.X;
            Put("\n");
            if (GetConsoleScreenBufferInfo(out_, &info)) at = info.dwCursorPosition;
            at.X = column;
          }
        }
        SetConsoleCursorPosition(out_, at);
        continue;
      }
      std::size_t run = 1;
      while (run < bytes.size() && !IsControl(static_cast<uint8_t>(bytes[run])) && bytes[run] != '\t') ++run;
      const std::size_t room = static_cast<std::size_t>(std::max(info.dwSize.X - at.X, 1));
      if (run < room && c != '\t') {
        Put(bytes.substr(0, run));
        bytes.remove_prefix(run);
        continue;
      }
      // The last column, and a tab (which the console would expand), are put in place
      // as cells without the console's processing; past the last column a line end.
      const std::size_t through_console = c == '\t' ? 0 : room - 1;
      Put(bytes.substr(0, through_console));
      if (!GetConsoleScreenBufferInfo(out_, &info)) {
        failed_ = true;
        return;
      }
      const COORD cell = info.dwCursorPosition;
      DWORD done = 0;
      WriteConsoleOutputCharacterA(out_, bytes.data() + through_console, 1, cell, &done);
      FillConsoleOutputAttribute(out_, info.wAttributes, 1, cell, &done);
      if (cell.X + 1 < info.dwSize.X) SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(cell.X + 1), cell.Y});
      else Put("\r\n");
      bytes.remove_prefix(through_console + 1);
    }
  }

  static bool IsControl(uint8_t c) { return c == 7 || c == 8 || c == 10 || c == 13; }

  void Put(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD put = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 14));
      if (!WriteConsoleA(out_, bytes.data(), chunk, &put, nullptr) || put == 0) {
        failed_ = true;
        return;
      }
      bytes.remove_prefix(put);
    }
  }

  // A text window smaller than the screen: the write rules carried out cell by cell,
  // wrapping and scrolling inside the window only. `top` is the screen's first buffer row.
  void WriteInWindow(std::string_view bytes, int top) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return;
    int x = std::clamp(info.dwCursorPosition.X + 1, left_, right_);
    int y = std::clamp(info.dwCursorPosition.Y - top + 2, top_, bottom_);
    const auto line_feed = [&] {
      if (y == bottom_) ScrollWindowUp(top);
      else ++y;
    };
    while (!bytes.empty()) {
      const auto c = static_cast<uint8_t>(bytes.front());
      if (IsControl(c)) {
        if (c == 8 && x > left_) --x;
        if (c == 10) line_feed();
        if (c == 13) x = left_;
        bytes.remove_prefix(1);
        continue;
      }
      std::size_t run = 0;
      const std::size_t room = static_cast<std::size_t>(right_ - x + 1);
      while (run < bytes.size() && run < room) {
        if (IsControl(static_cast<uint8_t>(bytes[run]))) break;
        ++run;
      }
      const COORD at{static_cast<SHORT>(x - 1), static_cast<SHORT>(top + y - 2)};
      const std::vector<WORD> attrs(run, attr_);
      DWORD done = 0;
      WriteConsoleOutputCharacterA(out_, bytes.data(), static_cast<DWORD>(run), at, &done);
      WriteConsoleOutputAttribute(out_, attrs.data(), static_cast<DWORD>(run), at, &done);
      bytes.remove_prefix(run);
      x += static_cast<int>(run);
      if (x > right_) {
        x = left_;
        line_feed();
      }
    }
    SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(x - 1), static_cast<SHORT>(top + y - 2)});
  }

  void ScrollWindowUp(int top) {
    const SHORT l = static_cast<SHORT>(left_ - 1), r = static_cast<SHORT>(right_ - 1);
    const SHORT t = static_cast<SHORT>(top + top_ - 2), b = static_cast<SHORT>(top + bottom_ - 2);
    const SMALL_RECT moved{l, static_cast<SHORT>(t + 1), r, b};
    const SMALL_RECT clip{l, t, r, b};
    CHAR_INFO fill{};
    fill.Char.AsciiChar = ' ';
    fill.Attributes = attr_;
    if (t == b) {
      DWORD done = 0;
      FillConsoleOutputCharacterA(out_, ' ', static_cast<DWORD>(r - l + 1), COORD{l, t}, &done);
      FillConsoleOutputAttribute(out_, attr_, static_cast<DWORD>(r - l + 1), COORD{l, t}, &done);
      return;
    }
    ScrollConsoleScreenBufferA(out_, &moved, &clip, COORD{l, t}, &fill);
  }

  // The console's own processing for line ends and the wrap; no escape sequences, so
  // nothing written can drive the console.
  void TakeMode() {
    SetConsoleMode(out_, (mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT) & ~kVirtualTerminalProcessing);
  }
  static constexpr DWORD kVirtualTerminalProcessing = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING

  HANDLE out_;
  uint8_t attr_;
  DWORD mode_;   // as we found it
  int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;   // the text window on the screen
  bool whole_screen_ = true;
  bool failed_ = false;
};

// --- Standard output is a pipe or a file ----------------------------------------------

class RedirectedOutput : public Win32Keyboard<ModelConsole> {
 public:
  explicit RedirectedOutput(HANDLE out) : Win32Keyboard<ModelConsole>(80, 25, uint8_t{0x07}), out_(out) {}
  ~RedirectedOutput() override { Flush(); }

  void Write(std::string_view bytes) override {
    buffer_.append(bytes);
    model_.Write(bytes);
    if (buffer_.size() >= kBufferLimit) Flush();
  }
  bool Flush() override {
    if (!buffer_.empty() && !WriteAll(out_, buffer_)) failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  static constexpr std::size_t kBufferLimit = 1 << 16;
  HANDLE out_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace

bool SetupSystemConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!win32::StandardOutputIsOpen()) {
    ReportOnStandardError("No way to get the console handle\r\n");
    return false;
  }
  DWORD mode = 0;
  if (!GetConsoleMode(out, &mode)) {
    InstallConsole(std::make_unique<RedirectedOutput>(out));
    return true;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    ReportOnStandardError("No way to get console screen buffer info\r\n");
    return false;
  }
  InstallConsole(std::make_unique<ConsoleScreen>(out, info, mode));
  return true;
}

void UseBinaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
