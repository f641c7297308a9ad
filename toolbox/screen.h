// Drawing on the text console and talking to the keyboard: writing at a position,
// box frames of line-drawing characters (code page 437), the J/N prompt, reading and
// emptying the keyboard, saving and restoring the whole screen, the plain standard
// output, the video-adapter tests, the identification line and the maker's logo.
// Everything goes through platform::TheConsole(), so a test that installs the
// virtual console sees every cell, key and tone.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/str255.h"

namespace toolbox {

// Moves the cursor to (column, row) of the window and writes `text`; no line end. A
// position outside the window leaves the cursor where it is. A text that is UTF-8
// wherever it is not ASCII shows its characters (names); any other shows code page
// 437 glyphs. So a text of line-drawing bytes alone that happens to be well-formed
// UTF-8 ("\xDA\xBF") shows as the letter it spells: draw such art with the frame
// routines or WriteRepeat, which always give glyphs.
void WriteAt(uint8_t column, uint8_t row, Str255 text);
// Writes `c` `count` times at the cursor.
void WriteRepeat(char c, uint8_t count);

// Frames with corners on columns x1, x2 and rows y1, y2, in the current attribute;
// their line-drawing bytes show as the glyphs whatever cells meet (as do the logo's
// and WriteRepeat's).
// Nothing is drawn when y1 >= y2 or x1 > x2 (FrameSingle compares signed, the others
// unsigned). With x1 == x2 only the right-hand characters remain.
void FrameSingle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);          // ┌─┐│└┘
void FrameDoubleHorizontal(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);  // ╒═╕│╘╛
void FrameDoubleVertical(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);    // ╓─╖║╙╜
// The single frame lit from the top left: top, left and bottom-left in light blue (9),
// the rest in black (0), on the current background with blink off; the attribute is
// put back afterwards.
void FrameShaded(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

// Shows "J/N [ ]" at the cursor until the answer is 'J' (j, y, Enter, space) or 'N'
// (n, Escape, or the end of input); any other key, Ctrl+Z (26) too, beeps (440 Hz,
// 50 ms) and asks again. The prompt stays as "J/N [J]" or "J/N [N]", the cursor
// behind the letter.
char AskYesNo();
// Throws away every key that waits.
void FlushKeys();
// Waits for a key and gives the last of those typed ahead; for a special key its
// code, not the 0 before it. 26 when the input ended before any key came.
char WaitKey();

// The whole screen state, laid out byte for byte: window corners packed as low byte
// column - 1, high byte row - 1 (0-based screen cells), the 80x25 image as character
// and attribute byte per cell, row by row.
#pragma pack(push, 1)
struct ScreenState {
  uint8_t Attr;
  uint8_t CursorX;  // relative to the window
  uint8_t CursorY;
  uint16_t WindowMin;
  uint16_t WindowMax;
  std::array<uint8_t, 4000> Image;
};
#pragma pack(pop)
static_assert(sizeof(ScreenState) == 4007);

// Fills `state` from the console; nothing on the console changes.
void SaveScreen(ScreenState& state);
// Attribute, then window, then cursor (relative to that window), then the image.
void RestoreScreen(const ScreenState& state);

// Makes sure standard output is open for writing as the plain output stream. When it
// cannot be, writes the program's name with " - ERROR: Unsupported video mode!" and a
// bell, then "Can not get console handle for output, aborting!" (both lost when
// standard output takes nothing) and ends the process with exit code 1.
void UsePlainOutput();

// Video-firmware tests; there is no video firmware to ask, so both are false.
bool IsVgaCard();
bool IsEgaCard();

// "VANTORIS Ver 1.0 ■ " and the maker's notice.
Str255 IdentLine();
// The maker's logo, six lines of 22 characters with the upper-left corner at
// (column, row) in the current attribute; nothing beyond column 62 or row 19.
void ShowLogo(uint8_t column, uint8_t row);

}  // namespace toolbox
