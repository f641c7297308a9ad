#include "toolbox/screen.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;

constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kBlack = 0;

struct FrameGlyphs {
  char top_left, edge, top_right, side, bottom_left, bottom_right;
};
constexpr FrameGlyphs kSingle{'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameGlyphs kDoubleHorizontal{'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xBE'};
constexpr FrameGlyphs kDoubleVertical{'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xBD'};

// What the toolbox draws is glyphs (WriteGlyphs): a frame's corner beside its edge,
// or two bytes of the logo, never show as the letter their bytes would be in UTF-8.
// Frames take their coordinates as ints, so the signed and the byte styles share the
// drawing; each style has compared its own way before it gets here.
void PutAt(int x, int y, char c) {
  platform::Console& console = platform::TheConsole();
  console.MoveCursor(x, y);
  console.WriteGlyphs(std::string_view(&c, 1));
}

// The edge between two corners: one move, then the characters in one run.
void EdgeAt(int x1, int x2, int y, char c) {
  platform::Console& console = platform::TheConsole();
  console.MoveCursor(x1 + 1, y);
  if (x2 > x1 + 1) console.WriteGlyphs(std::string(static_cast<std::size_t>(x2 - x1 - 1), c));
}

void DrawFrame(int x1, int y1, int x2, int y2, const FrameGlyphs& g) {
  PutAt(x1, y1, g.top_left);
  EdgeAt(x1, x2, y1, g.edge);
  PutAt(x2, y1, g.top_right);
  for (int y = y1 + 1; y < y2; ++y) {
    PutAt(x1, y, g.side);
    PutAt(x2, y, g.side);
  }
  PutAt(x1, y2, g.bottom_left);
  EdgeAt(x1, x2, y2, g.edge);
  PutAt(x2, y2, g.bottom_right);
}

bool FrameFits(int x1, int y1, int x2, int y2) { return y1 < y2 && x1 <= x2; }

uint16_t PackCorner(int column, int row) {
  return static_cast<uint16_t>(((row - 1) & 0xFF) << 8 | ((column - 1) & 0xFF));
}

// The logo in code page 437 line drawing:
//   ┌── ┌─┐ ┌─┐ │ │ ┬ ┌┐TM
//   │   │ │ │ │ │ │ │ │└┐
//   └─┐ │ │ │ │ │ │ │ ├─┤
//     │ │ │ │ │ └┐│ │ │ │
//   ──┘ └─┘ │ │  └┘ ┴ │ │
constexpr const char* kLogo[6] = {
    "\xDA\xC4\xC4 \xDA\xC4\xBF \xDA\xC4\xBF \xB3 \xB3 \xC2 \xDA\xBFTM",
    "\xB3   \xB3 \xB3 \xB3 \xB3 \xB3 \xB3 \xB3 \xB3\xC0\xBF ",
    "\xC0\xC4\xBF \xB3 \xB3 \xB3 \xB3 \xB3 \xB3 \xB3 \xC3\xC4\xB4 ",
    "  \xB3 \xB3 \xB3 \xB3 \xB3 \xC0\xBF\xB3 \xB3 \xB3 \xB3 ",
    "\xC4\xC4\xD9 \xC0\xC4\xD9 \xB3 \xB3  \xC0\xD9 \xC1 \xB3 \xB3 ",
    "   Software presents: ",
};

}  // namespace

void WriteAt(uint8_t column, uint8_t row, Str255 text) {
  platform::Console& console = platform::TheConsole();
  console.MoveCursor(column, row);
  console.Write(text.view());
}

void WriteRepeat(char c, uint8_t count) {
  if (count > 0) platform::TheConsole().WriteGlyphs(std::string(count, c));
}

void FrameSingle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (FrameFits(x1, y1, x2, y2)) DrawFrame(x1, y1, x2, y2, kSingle);
}

void FrameDoubleHorizontal(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (FrameFits(x1, y1, x2, y2)) DrawFrame(x1, y1, x2, y2, kDoubleHorizontal);
}

void FrameDoubleVertical(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (FrameFits(x1, y1, x2, y2)) DrawFrame(x1, y1, x2, y2, kDoubleVertical);
}

void FrameShaded(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (!FrameFits(x1, y1, x2, y2)) return;
  platform::Console& console = platform::TheConsole();
  const uint8_t saved = console.Attribute();
  const FrameGlyphs& g = kSingle;
  console.SetForeground(kLightBlue);
  PutAt(x1, y1, g.top_left);
  EdgeAt(x1, x2, y1, g.edge);
  PutAt(x1, y2, g.bottom_left);
  console.SetForeground(kBlack);
  PutAt(x2, y1, g.top_right);
  EdgeAt(x1, x2, y2, g.edge);
  PutAt(x2, y2, g.bottom_right);
  for (int y = y1 + 1; y < y2; ++y) {
    console.SetForeground(kLightBlue);
    PutAt(x1, y, g.side);
    console.SetForeground(kBlack);
    PutAt(x2, y, g.side);
  }
  console.SetAttribute(saved);
}

char AskYesNo() {
  platform::Console& console = platform::TheConsole();
  const int x = console.CursorColumn(), y = console.CursorRow();
  for (;;) {
    console.MoveCursor(x, y);
    console.Write("J/N [ ]");
    console.MoveCursor(x + 5, y);
    // Reading waits for the key itself, so there is no busy poll before it.
    uint8_t answer = UpCaseChar(console.ReadKey());
    if (answer == kEnter || answer == ' ' || answer == 'Y') answer = 'J';
    // At the end of input nobody is left to answer: no, rather than asking forever. A
    // 26 typed (Ctrl+Z) is a wrong key like any other.
    if (answer == kEscape || console.InputEnded()) answer = 'N';
    console.WriteGlyphs(std::string_view(reinterpret_cast<const char*>(&answer), 1));
    if (answer == 'J' || answer == 'N') {
      console.Flush();
      return static_cast<char>(answer);
    }
    console.ToneOn(440);
    console.Wait(50);
    console.ToneOff();
  }
}

// Both drains stop at the end of input: a console whose input has ended may go on
// saying a key is there and give the end mark each time. A 26 typed is a key.
void FlushKeys() {
  platform::Console& console = platform::TheConsole();
  while (console.KeyAvailable()) {
    console.ReadKey();
    if (console.InputEnded()) break;
  }
}

// The end of input is no key: the last key typed before it is the one given, and the
// end mark 26 only when no key came at all.
char WaitKey() {
  platform::Console& console = platform::TheConsole();
  uint8_t key = console.ReadKey();
  while (!console.InputEnded() && console.KeyAvailable()) {
    const uint8_t next = console.ReadKey();
    if (console.InputEnded()) break;
    key = next;
  }
  return static_cast<char>(key);
}

void SaveScreen(ScreenState& state) {
  platform::Console& console = platform::TheConsole();
  state.Attr = console.Attribute();
  state.CursorX = static_cast<uint8_t>(console.CursorColumn());
  state.CursorY = static_cast<uint8_t>(console.CursorRow());
  int left, top, right, bottom;
  console.Window(left, top, right, bottom);
  state.WindowMin = PackCorner(left, top);
  state.WindowMax = PackCorner(right, bottom);
  const platform::ScreenImage image = console.ReadImage();
  for (std::size_t i = 0; i < image.size(); ++i) {
    state.Image[2 * i] = image[i].ch;
    state.Image[2 * i + 1] = image[i].attr;
  }
}

void RestoreScreen(const ScreenState& state) {
  platform::Console& console = platform::TheConsole();
  console.SetAttribute(state.Attr);
  const uint16_t min = state.WindowMin, max = state.WindowMax;
  console.SetWindow((min & 0xFF) + 1, (min >> 8) + 1, (max & 0xFF) + 1, (max >> 8) + 1);
  console.MoveCursor(state.CursorX, state.CursorY);
  platform::ScreenImage image;
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = {state.Image[2 * i], state.Image[2 * i + 1]};
  console.WriteImage(image);
}

void UsePlainOutput() {
  LastIoError();
  // The console already sends its bytes to standard output wherever that leads (a
  // terminal, a pipe, a file), so there is no other stream to switch to: what is left
  // is to make sure standard output is open for writing.
  LastIoError();
  platform::OpenStandardOutput();
  if (LastIoError() == 0) return;
  // The path is not cut at 255: the line must keep its end and the bell.
  platform::Console& console = platform::TheConsole();
  console.WriteLine(platform::ProgramFilePath() + " - ERROR: Unsupported video mode!\x07");
  console.WriteLine("Can not get console handle for output, aborting!");
  Halt(1);
}

bool IsVgaCard() { return false; }
bool IsEgaCard() { return false; }

Str255 IdentLine() { return "VANTORIS Ver 1.0 \xFE (c) 22.03.1990 by the Sonvia team"; }

void ShowLogo(uint8_t column, uint8_t row) {
  if (column > 62 || row > 19) return;
  platform::Console& console = platform::TheConsole();
  for (int i = 0; i < 6; ++i) {
    console.MoveCursor(column, row + i);
    console.WriteGlyphs(kLogo[i]);
  }
}

}  // namespace toolbox
