// The text console. One interface, three implementations: the POSIX terminal, the
// Win32 console (both chosen by the build behind SetupSystemConsole) and the virtual
// console of the tests. The write rules are those of CellModel everywhere: the POSIX
// console, the virtual console and Win32 output that is no console keep a cell model
// (a terminal is drawn from it); the Win32 console keeps its cells itself and follows
// the same rules (platform/win32/console_test.cpp compares the two, and
// tests/e2e/terminal_test.cpp a terminal with its model).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

inline constexpr int kImageColumns = 80;
inline constexpr int kImageRows = 25;
using ScreenImage = std::array<Cell, kImageColumns * kImageRows>;

class Console {
 public:
  virtual ~Console() = default;

  // Writes bytes as described for CellModel.
  virtual void Write(std::string_view bytes) = 0;
  void WriteLine(std::string_view bytes);   // bytes, then CR LF
  // Makes what was written visible; false when the output failed.
  virtual bool Flush() = 0;

  // Cursor relative to the window, 1-based.
  virtual int CursorColumn() = 0;
  virtual int CursorRow() = 0;
  virtual void MoveCursor(int column, int row) = 0;
  // Window bounds on the screen, 1-based.
  virtual void Window(int& left, int& top, int& right, int& bottom) = 0;
  virtual void SetWindow(int left, int top, int right, int bottom) = 0;
  // The screen-buffer width, 80 when it cannot be read.
  virtual int Width() = 0;

  virtual uint8_t Attribute() = 0;
  virtual void SetAttribute(uint8_t attr) = 0;
  // The attribute rules: foreground keeps background, background keeps foreground
  // and blink.
  void SetForeground(uint8_t color) { SetAttribute((color & 0x8F) | (Attribute() & 0x70)); }
  void SetBackground(uint8_t color) { SetAttribute(((color & 7) << 4) | (Attribute() & 0x8F)); }
  void NormalColors() { SetAttribute(0x07); }

  // True when a key waits; never waits. Shift, Ctrl, Alt and lock keys alone are no
  // keys.
  virtual bool KeyAvailable() = 0;
  // Waits for a key; a special key (function, cursor and editing keys, Alt with a key)
  // comes as 0 and then its DOS key code. At the end of input it gives 26.
  virtual uint8_t ReadKey() = 0;
  // Reads one line: typed keys are echoed and edited as EditLine says; input that is no
  // keyboard (a pipe, a file) is taken as it comes, to its line end, unechoed. At most
  // `limit` bytes are kept. False at end of input with nothing read.
  virtual bool ReadLine(std::string& line, std::size_t limit) = 0;

  // A request for a numbered text mode.
  virtual void TextMode(int mode) = 0;

  virtual ScreenImage ReadImage() = 0;
  virtual void WriteImage(const ScreenImage& image) = 0;

  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
  // Waits the full time (a tone that sounds goes on meanwhile).
  virtual void Wait(unsigned milliseconds) = 0;

  // Gives the console back before another program runs on it and at the end of the
  // process: what was written is made visible and a terminal is in its normal mode
  // again (the next key read takes it back). False when the output failed.
  virtual bool Release() { return Flush(); }
  // After another program ran on the console: positions are found again, and cells it
  // may have changed are no longer vouched for.
  virtual void Reclaim() {}

 protected:
  // The line editor of every console: keys come from `next_key` (-1 at the end of
  // input) and are echoed at the cursor. Enter ends the line (echoed as CR LF),
  // backspace removes the last character, Escape clears the line, a special key (0
  // and its code) is ignored; keys past `limit` characters are ignored. False when the
  // input ended before anything was typed.
  bool EditLine(std::string& line, std::size_t limit, const std::function<int()>& next_key);
  // Input that is no keyboard: bytes from `next_byte` (-1 at the end) up to a line
  // feed, carriage returns dropped, the first `limit` kept. False at the end of input
  // with nothing read.
  static bool ReadPlainLine(std::string& line, std::size_t limit, const std::function<int()>& next_byte);
};

// The console in use. Before SetupSystemConsole or InstallConsole, a console writing
// plain bytes to standard output.
Console& TheConsole();
// Puts `console` in place (tests install a VirtualConsole); gives back the old one.
std::unique_ptr<Console> InstallConsole(std::unique_ptr<Console> console);

// Sets up the platform's console for standard output. When none can be reached it
// writes "No way to get the console handle" (or, when its screen information cannot
// be read, "No way to get console screen buffer info") to standard error and returns
// false; the caller ends with exit code 1.
bool SetupSystemConsole();

// Puts standard output into the mode the console before SetupSystemConsole writes in:
// bytes as written (Windows' C runtime would turn each LF of our CR LF into CR LF).
void UseBinaryStandardOutput();

}  // namespace platform
