// How a row of cells shows on a screen, the same for every screen that draws glyphs
// (the POSIX terminal, the Win32 console): each cell as its code page 437 glyph, or,
// where the cell model holds a UTF-8 character written whole, as that character. Pure:
// no I/O here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console/cell_model.h"

namespace platform {

// The code page 437 glyph of `byte` as UTF-8: box drawing, umlauts, and for the
// control bytes the pictures DOS shows (27 the arrow ←, 127 the house ⌂, 9 the circle
// ○); NUL shows as a blank.
std::string_view Cp437Glyph(uint8_t byte);
// The byte whose glyph is the character `code`, -1 for a character no byte shows (the
// blank is byte 32, not the NUL that shows as one).
int Cp437ByteOf(char32_t code);

// How many terminal columns the character `code` takes: 1, 2 for a wide one (CJK,
// most emoji), 0 for one a terminal must not be sent as itself (C1 controls,
// combining marks, format and direction controls, noncharacters).
int TerminalWidth(char32_t code);
// What a screen can draw of `code`: the columns it takes there, 0 for none. A
// terminal draws what TerminalWidth says; a Win32 console cell holds one UTF-16 unit,
// so no character beyond U+FFFF.
using ShowsAs = int (*)(char32_t code);
int ConsoleCellWidth(char32_t code);

// One column of the screen: the glyph drawn there and its attribute. The second
// column of a wide glyph has width 0 and no bytes.
struct ShownCell {
  std::array<char, 4> bytes{' '};
  uint8_t length = 1;
  uint8_t attr = 0x07;
  uint8_t width = 1;
  bool operator==(const ShownCell&) const = default;
  std::string_view glyph() const { return {bytes.data(), length}; }
};

// How a row of cells shows, decided character by character: a UTF-8 character that a
// write put whole into the row (`characters`, as CellModel::RowCharacters gives
// them), still there and one that the screen draws (`shows` 1 or 2), shows as itself
// in its first cells, followed by blanks to the end of its cells; every other byte
// shows as its code page 437 glyph. So every cell keeps the column the model gives
// it. `shown` gets `count` columns.
void ShowRow(const Cell* cells, const uint8_t* characters, int count, std::vector<ShownCell>& shown,
             ShowsAs shows = TerminalWidth);

}  // namespace platform
