// The text console. One interface, three implementations: the POSIX terminal, the
// Win32 console (both chosen by the build behind SetupSystemConsole) and the virtual
// console of the tests. Every implementation keeps a cell model of the screen, so
// positions, attributes and the screen image follow the same rules everywhere.
#pragma once

#include <array>
#include <cstdint>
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

  // True when a key waits; never waits.
  virtual bool KeyAvailable() = 0;
  // Waits for a key; a special key comes as 0 and then its key code. At the end of
  // input it gives 26.
  virtual uint8_t ReadKey() = 0;
  // Reads one line, echoed; at most `limit` bytes are kept. False at end of input
  // with nothing read.
  virtual bool ReadLine(std::string& line, std::size_t limit) = 0;

  // A request for a numbered text mode.
  virtual void TextMode(int mode) = 0;

  virtual ScreenImage ReadImage() = 0;
  virtual void WriteImage(const ScreenImage& image) = 0;

  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
  // Waits the full time (a tone that sounds goes on meanwhile).
  virtual void Wait(unsigned milliseconds) = 0;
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

}  // namespace platform
