// The text console. One class: the cell model (platform/console/cell_model.h) is the
// truth of what the screen holds on every backend, and every operation is carried out
// here once, over the three parts a backend supplies (platform/console/backend.h): a
// presenter that shows the model, a key source and a tone sink. The backends are the
// POSIX terminal and the Win32 console, chosen by the build behind SetupSystemConsole
// (platform/console/posix/, platform/console/win32/), and the tests' VirtualConsole
// (platform/console/virtual/console.h, in the library platform_testing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/cell_model.h"

namespace platform {

class Presenter;
class KeySource;
class ToneSink;

class Console {
 public:
  Console(CellModel model, std::unique_ptr<Presenter> presenter, std::unique_ptr<KeySource> keys,
          std::unique_ptr<ToneSink> tones);
  // Gives the console back (Release) as it goes.
  virtual ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes bytes as CellModel::Write says: a UTF-8 text shows its characters.
  void Write(std::string_view bytes);
  // Writes bytes that are code page 437 glyphs whatever they hold: what the toolbox
  // draws (frames, the logo, repeated characters) never shows as a letter.
  void WriteGlyphs(std::string_view bytes);
  void WriteLine(std::string_view bytes);   // bytes, then CR LF
  // Makes what was written visible; false when the output failed.
  bool Flush();

  // Cursor relative to the window, 1-based.
  int CursorColumn() const { return model_.CursorColumn(); }
  int CursorRow() const { return model_.CursorRow(); }
  void MoveCursor(int column, int row) { model_.MoveCursor(column, row); }
  // Window bounds on the screen, 1-based.
  void Window(int& left, int& top, int& right, int& bottom) const;
  void SetWindow(int left, int top, int right, int bottom) { model_.SetWindow(left, top, right, bottom); }
  // The screen's width, 80 when it cannot be read.
  int Width() const { return model_.columns(); }

  uint8_t Attribute() const { return model_.attr(); }
  void SetAttribute(uint8_t attr);
  // The attribute rules: foreground keeps background, background keeps foreground
  // and blink.
  void SetForeground(uint8_t color) { SetAttribute((color & 0x8F) | (Attribute() & 0x70)); }
  void SetBackground(uint8_t color) { SetAttribute(((color & 7) << 4) | (Attribute() & 0x8F)); }
  void NormalColors() { SetAttribute(0x07); }
  // Blanks the window, all of it on a screen of any size, in the current attribute;
  // the cursor goes to its top-left corner.
  void Clear() { model_.Clear(); }

  // True when a key waits; never waits. Shift, Ctrl, Alt and lock keys alone are no
  // keys.
  bool KeyAvailable();
  // Waits for a key; a special key (function, cursor and editing keys, Alt with a key)
  // comes as 0 and then its DOS key code. At the end of input it gives 26, and
  // InputEnded says so: a 26 typed (Ctrl+Z) is a key like any other.
  uint8_t ReadKey();
  // True when the last key or line read found the input at its end (a pipe or a file
  // read to its end, a terminal hung up, the tests' queue empty).
  bool InputEnded() const { return input_ended_; }
  // Reads one line. Keys typed at a keyboard are echoed at the cursor: Enter ends the
  // line (echoed as CR LF), backspace removes the last character, a UTF-8 character
  // typed whole (its bytes one after the other) as one, Escape clears the line, a
  // special key (0 and its code) is ignored, keys past `limit` bytes are ignored (a
  // character that would not fit whole too). Input that is no keyboard (a pipe, a
  // file) is taken as it comes, to its line end, carriage returns dropped, unechoed,
  // the first `limit` bytes kept. False at the end of input with nothing read.
  bool ReadLine(std::string& line, std::size_t limit);

  // A request for a numbered text mode; no effect.
  void TextMode(int mode);

  ScreenImage ReadImage() const { return model_.Image(); }
  void WriteImage(const ScreenImage& image) { model_.SetImage(image); }

  void ToneOn(unsigned hertz);
  void ToneOff();
  // Waits the full time (a tone that sounds goes on meanwhile).
  void Wait(unsigned milliseconds);

  // Gives the console back before another program runs on it and at the end of the
  // process: what was written is made visible and a terminal is in its normal mode
  // again (the next key read takes it back). False when the output failed.
  bool Release();
  // After another program ran on the console: positions are found again, and cells it
  // may have changed are read back or no longer vouched for.
  void Reclaim();

  const CellModel& model() const { return model_; }

 private:
  bool EditLine(std::string& line, std::size_t limit);
  bool ReadPlainLine(std::string& line, std::size_t limit);
  // The next key, -1 at the end of input.
  int NextKey();

  CellModel model_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<KeySource> keys_;
  std::unique_ptr<ToneSink> tones_;
  bool input_ended_ = false;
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
