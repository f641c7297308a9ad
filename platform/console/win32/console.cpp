// Win32 console: standard output. When it is a console, the cell model is the truth
// there too: the screen presenter writes the cells that changed with
// WriteConsoleOutputW, each as its code page 437 glyph or as the UTF-8 character the
// model holds, so no byte ever reaches the console as a control; what the console
// showed before the start, and after another program ran, is read back into the model.
// When standard output is redirected to a pipe or a file, the bytes go out as written
// (the program writes CR LF itself), but for a write that is UTF-8 with characters
// beyond ASCII, which goes out in the interpreter's code page as cmd.exe's own
// messages do. Keys come from the console's input records, or as bytes from a
// redirected standard input. Only this file knows the console API.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/code_pages.h"
#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/dos_keys.h"
#include "platform/console/glyphs.h"
#include "platform/utf8.h"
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

// The one UTF-16 unit of a glyph that a console cell holds.
WCHAR UnitOf(std::string_view glyph) {
  if (glyph.size() <= 1) return glyph.empty() ? L' ' : static_cast<WCHAR>(static_cast<uint8_t>(glyph[0]));
  return static_cast<WCHAR>(Utf8CodePoint(glyph, 0, glyph.size()));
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

bool IsModifierAlone(WORD vk) {
  switch (vk) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

// The keys of one key-down event, as bytes: nothing for a modifier or lock key alone,
// 0 and the DOS key code for a special key or Alt with a key, and a typed character as
// its UTF-8 bytes, one key each (a character beyond U+FFFF comes as two events, the
// first held in `high` until the second).
std::string TranslateKey(const KEY_EVENT_RECORD& key, WCHAR& high) {
  if (!key.bKeyDown || IsModifierAlone(key.wVirtualKeyCode)) return {};
  const WORD vk = key.wVirtualKeyCode;
  const DWORD state = key.dwControlKeyState;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  for (const VirtualKey& k : kSpecialKeys) {
    if (k.vk == vk) return std::string{'\0', static_cast<char>(DosKeyCode(k.key, shift, ctrl, alt))};
  }
  if (vk == VK_TAB && shift && !ctrl && !alt) return std::string{'\0', static_cast<char>(kShiftTabCode)};
  // Alt with a key gives the key's scan code; AltGr (Ctrl with right Alt) types characters.
  if (alt && !ctrl) {
    const uint8_t code = AltKeyCode(static_cast<uint8_t>(key.wVirtualScanCode));
    if (code != 0) return std::string{'\0', static_cast<char>(code)};
  }
  const WCHAR unit = key.uChar.UnicodeChar;
  std::string bytes;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high != 0) AppendUtf8(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00), bytes);
    high = 0;
  } else if (unit != 0) {
    AppendUtf8(unit, bytes);
    high = 0;
  }
  return bytes;
}

// True for an event that gives a key (a surrogate's first half too).
bool IsKey(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  WCHAR high = 0;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  return !TranslateKey(key, high).empty() || high != 0;
}

// The console's input records, or the bytes of a redirected standard input.
class Win32Keys : public KeySource {
 public:
  Win32Keys() : in_(GetStdHandle(STD_INPUT_HANDLE)) {
    DWORD mode = 0;
    in_console_ = in_ != nullptr && in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, &mode);
  }

  bool KeyAvailable() override {
    if (!pending_.empty()) return true;
    if (!in_console_) return InputWaiting();
    // Drop what is no key (mouse, focus, key releases, Shift alone) on the way.
    for (;;) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!PeekConsoleInputW(in_, &record, 1, &count) || count == 0) return false;
      if (IsKey(record)) return true;
      ReadConsoleInputW(in_, &record, 1, &count);
    }
  }

  int ReadKey() override {
    if (pending_.empty() && !in_console_) {
      const int c = ReadLineByte();
      return c == '\n' ? 13 : c;
    }
    while (pending_.empty()) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!ReadConsoleInputW(in_, &record, 1, &count) || count == 0) return -1;
      if (record.EventType != KEY_EVENT) continue;
      const std::string bytes = TranslateKey(record.Event.KeyEvent, high_);
      for (WORD i = 0; i < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++i) pending_ += bytes;
    }
    return Take();
  }

  bool EditsLines() const override { return in_console_; }

  // One byte of standard input that is no console; -1 at its end.
  int ReadLineByte() override {
    if (!pending_.empty()) return Take();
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

 private:
  int Take() {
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

  HANDLE in_;
  bool in_console_ = false;
  bool input_ended_ = false;
  WCHAR high_ = 0;        // the first half of a character beyond U+FFFF
  std::string pending_;   // the rest of a key's bytes, or input read ahead
};

// --- Tones --------------------------------------------------------------------------

// Waits until `deadline`, never less. Sleep keeps to the system's timer tick (15.6 ms
// unless some program asked for finer), so it sleeps all but the last tick and the
// rest is yielded away on the clock.
void SleepUntil(std::chrono::steady_clock::time_point deadline) {
  using std::chrono::milliseconds;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - now);
    if (left > milliseconds(20)) Sleep(static_cast<DWORD>((left - milliseconds(16)).count()));
    else Sleep(0);
  }
}

// Beep sounds the tone for the wait, where it can (37-32767 Hz); whatever it leaves
// of the wait (a frequency out of its range, a system that returns at once) is slept.
class BeepTones : public ToneSink {
 public:
  void ToneOn(unsigned hertz) override { hertz_ = hertz; }
  void ToneOff() override { hertz_ = 0; }
  void Wait(unsigned milliseconds) override {
    const auto deadline = series_.Deadline(milliseconds);
    if (hertz_ >= 37 && hertz_ <= 32767) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() > 0) Beep(hertz_, static_cast<DWORD>(left.count()));
    }
    SleepUntil(deadline);
  }

 private:
  unsigned hertz_ = 0;
  WaitSeries series_;
};

// --- Standard output is a console ---------------------------------------------------

// The screen is the visible part of the screen buffer, as wide as the buffer, from
// buffer row `top_` on; the model's cells are written there as they change.
class ScreenPresenter : public Presenter {
 public:
  ScreenPresenter(HANDLE out, DWORD mode, int columns, int rows)
      : out_(out), mode_(mode), columns_(columns), rows_(rows),
        front_(static_cast<std::size_t>(columns) * rows), front_known_(front_.size(), 0) {}
  ~ScreenPresenter() override { SetConsoleMode(out_, mode_); }

  void Start(CellModel& model) override {
    TakeMode();
    ReadBack(model, false);
  }

  void Wrote(std::string_view bytes) override {
    if (bytes.find('\a') != std::string_view::npos) bell_ = true;  // rung when the text is shown
  }

  // A scroll of the whole screen is the console's own, so its scroll-back keeps the
  // row that goes: the model is shown, then a line feed on the bottom row.
  void BeforeScroll(CellModel& model) override {
    if (!model.WholeScreen()) return;
    Present(model);
    ScrollUp();
  }

  bool Present(CellModel& model) override {
    for (int r = 1; r <= rows_; ++r) DrawRow(model, r);
    const COORD cursor{static_cast<SHORT>(model.left() + model.CursorColumn() - 2),
                       static_cast<SHORT>(top_ + model.top() + model.CursorRow() - 2)};
    if (cursor.X != cursor_.X || cursor.Y != cursor_.Y) {
      SetConsoleCursorPosition(out_, cursor);
      cursor_ = cursor;
    }
    if (bell_) {
      DWORD done = 0;
      WriteConsoleW(out_, L"\a", 1, &done, nullptr);
      bell_ = false;
    }
    return !failed_;
  }

  // A started program gets the console's mode as we found it, and writes in the
  // current colours.
  bool Release(CellModel& model) override {
    const bool shown = Present(model);
    SetConsoleTextAttribute(out_, model.attr());
    SetConsoleMode(out_, mode_);
    return shown;
  }

  void Reclaim(CellModel& model) override {
    TakeMode();
    ReadBack(model, true);
  }

 private:
  std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row - 1) * columns_ + (column - 1); }
  static bool Same(const CHAR_INFO& a, const CHAR_INFO& b) {
    return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
  }

  // The row as the console is to show it: one cell each, a wide character in two
  // (its leading and its trailing half).
  void RowAsCells(const CellModel& model, int row) {
    ShowRow(model.RowCells(row), model.RowCharacters(row), columns_, shown_, ConsoleCellWidth);
    now_.resize(static_cast<std::size_t>(columns_));
    for (int c = 0; c < columns_; ++c) {
      const ShownCell& s = shown_[c];
      CHAR_INFO& cell = now_[c];
      cell.Attributes = s.attr;
      if (s.width == 0 && c > 0) {
        cell.Char.UnicodeChar = now_[c - 1].Char.UnicodeChar;
        cell.Attributes |= COMMON_LVB_TRAILING_BYTE;
      } else {
        cell.Char.UnicodeChar = UnitOf(s.glyph());
        if (s.width == 2) cell.Attributes |= COMMON_LVB_LEADING_BYTE;
      }
    }
  }

  // Writes the cells of the row that changed, in runs of cells the model knows (a
  // cell it does not know is the console's, and stays).
  void DrawRow(const CellModel& model, int row) {
    RowAsCells(model, row);
    const uint8_t* known = model.RowKnown(row);
    const auto due = [&](int c) {
      const std::size_t i = Index(c + 1, row);
      return known[c] != 0 && (front_known_[i] == 0 || !Same(front_[i], now_[c]));
    };
    for (int c = 0; c < columns_;) {
      if (!due(c)) {
        ++c;
        continue;
      }
      int last = c;
      for (int k = c + 1; k < columns_ && known[k] != 0; ++k)
        if (due(k)) last = k;
      // A wide character is written whole.
      if (last + 1 < columns_ && (now_[last + 1].Attributes & COMMON_LVB_TRAILING_BYTE) != 0) ++last;
      const int first = c > 0 && (now_[c].Attributes & COMMON_LVB_TRAILING_BYTE) != 0 ? c - 1 : c;
      const SHORT y = static_cast<SHORT>(top_ + row - 1);
      SMALL_RECT region{static_cast<SHORT>(first), y, static_cast<SHORT>(last), y};
      if (!WriteConsoleOutputW(out_, &now_[first], COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0},
                               &region))
        failed_ = true;
      for (int k = first; k <= last; ++k) {
        front_[Index(k + 1, row)] = now_[k];
        front_known_[Index(k + 1, row)] = 1;
      }
      c = last + 1;
    }
  }

  // Lets the console scroll: a line feed on the window's bottom row. At the end of the
  // buffer the buffer scrolls; above it the window moves down a row, which keeps the
  // row that went in the buffer above the window.
  void ScrollUp() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    SetConsoleCursorPosition(out_, COORD{0, static_cast<SHORT>(top_ + rows_ - 1)});
    DWORD done = 0;
    if (!WriteConsoleW(out_, L"\n", 1, &done, nullptr)) failed_ = true;
    if (GetConsoleScreenBufferInfo(out_, &info) && info.dwCursorPosition.Y > info.srWindow.Bottom) {
      const SMALL_RECT down{0, 1, 0, 1};
      SetConsoleWindowInfo(out_, FALSE, &down);
    }
    if (GetConsoleScreenBufferInfo(out_, &info)) top_ = info.srWindow.Top;
    const auto row = static_cast<std::ptrdiff_t>(columns_);
    std::rotate(front_.begin(), front_.begin() + row, front_.end());
    std::rotate(front_known_.begin(), front_known_.begin() + row, front_known_.end());
    std::fill(front_known_.end() - row, front_known_.end(), 0);
    cursor_ = COORD{-1, -1};
  }

  // What the console shows, into the model. With `ours`, a cell that still shows what
  // we wrote keeps the model's bytes (a UTF-8 character among them); any other cell
  // takes the byte whose glyph it shows, and a cell showing a character no byte stands
  // for is not known.
  void ReadBack(CellModel& model, bool ours) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) {
      model.Forget();
      std::fill(front_known_.begin(), front_known_.end(), 0);
      return;
    }
    top_ = info.srWindow.Top;
    std::vector<CHAR_INFO> cells(front_.size());
    SMALL_RECT region{0, static_cast<SHORT>(top_), static_cast<SHORT>(columns_ - 1), static_cast<SHORT>(top_ + rows_ - 1)};
    if (!ReadConsoleOutputW(out_, cells.data(), COORD{static_cast<SHORT>(columns_), static_cast<SHORT>(rows_)},
                            COORD{0, 0}, &region)) {
      model.Forget();
      std::fill(front_known_.begin(), front_known_.end(), 0);
    } else {
      for (int r = 1; r <= rows_; ++r)
        for (int c = 1; c <= columns_; ++c) {
          const std::size_t i = Index(c, r);
          const CHAR_INFO& cell = cells[i];
          if (!(ours && front_known_[i] != 0 && Same(cell, front_[i]))) {
            const int byte = (cell.Attributes & (COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE)) != 0
                                 ? -1
                                 : Cp437ByteOf(cell.Char.UnicodeChar);
            if (byte >= 0) model.Put(c, r, Cell{static_cast<uint8_t>(byte), static_cast<uint8_t>(cell.Attributes & 0xFF)});
            else model.Forget(c, r);
          }
          front_[i] = cell;
          front_known_[i] = 1;
        }
    }
    model.MoveCursor(info.dwCursorPosition.X + 1 - model.left() + 1,
                     info.dwCursorPosition.Y - top_ + 1 - model.top() + 1);
    cursor_ = info.dwCursorPosition;
  }

  // The console's own processing for the line feed that scrolls and for the bell; no
  // escape sequences.
  void TakeMode() {
    SetConsoleMode(out_, (mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT) & ~kVirtualTerminalProcessing);
  }
  static constexpr DWORD kVirtualTerminalProcessing = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING

  HANDLE out_;
  DWORD mode_;   // as we found it
  int columns_, rows_;
  int top_ = 0;  // the buffer row of the screen's first row
  std::vector<CHAR_INFO> front_;         // what the console shows, as far as known
  std::vector<uint8_t> front_known_;
  std::vector<ShownCell> shown_;
  std::vector<CHAR_INFO> now_;
  COORD cursor_{-1, -1};
  bool bell_ = false;
  bool failed_ = false;
};

// --- Standard output is a pipe or a file ----------------------------------------------

// A UTF-8 text in `code_page`, "?" for what it cannot hold: never a look-alike.
std::string InCodePage(std::string_view utf8, UINT code_page) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (units <= 0) return std::string(utf8);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  const int size = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, "?", nullptr);
  if (size <= 0) return std::string(utf8);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(), size, "?", nullptr);
  return out;
}

class RedirectedPresenter : public Presenter {
 public:
  explicit RedirectedPresenter(HANDLE out) : out_(out), code_page_(ScriptCodePage()) {}
  ~RedirectedPresenter() override { Flush(); }

  // A write that is UTF-8 as a whole and holds more than ASCII is a text of characters
  // (a name): in the interpreter's code page (the one it reads the script in and
  // writes its own messages in), as cmd.exe's messages beside it are.
  // Every other write is bytes, as they stand.
  void Wrote(std::string_view bytes) override {
    if (code_page_ != CP_UTF8 && !IsAscii(bytes) && IsWellFormedUtf8(bytes)) buffer_ += InCodePage(bytes, code_page_);
    else buffer_.append(bytes);
    if (buffer_.size() >= kBufferLimit) Flush();
  }
  bool Present(CellModel&) override { return Flush(); }

 private:
  bool Flush() {
    if (!buffer_.empty() && !WriteAll(out_, buffer_)) failed_ = true;
    buffer_.clear();
    return !failed_;
  }

  static constexpr std::size_t kBufferLimit = 1 << 16;
  HANDLE out_;
  UINT code_page_;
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
    InstallConsole(nullptr);  // the console before gives the screen back first
    InstallConsole(std::make_unique<Console>(CellModel(80, 25, 0x07), std::make_unique<RedirectedPresenter>(out),
                                             std::make_unique<Win32Keys>(), std::make_unique<BeepTones>()));
    return true;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    ReportOnStandardError("No way to get console screen buffer info\r\n");
    return false;
  }
  InstallConsole(nullptr);
  const int columns = info.dwSize.X, rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  InstallConsole(std::make_unique<Console>(CellModel(columns, rows, static_cast<uint8_t>(info.wAttributes & 0xFF)),
                                           std::make_unique<ScreenPresenter>(out, mode, columns, rows),
                                           std::make_unique<Win32Keys>(), std::make_unique<BeepTones>()));
  return true;
}

void UseBinaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace platform
