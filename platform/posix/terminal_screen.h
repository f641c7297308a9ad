// What the POSIX terminal shows, drawn from the cell model: each cell as a glyph, and
// the bytes that bring a terminal from what it shows to what the model holds, changed
// cells only (a back buffer, the model, against a front buffer, the terminal). Pure:
// no I/O here, the console sends the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {

// The code page 437 glyph of `byte` as UTF-8: box drawing, umlauts, and for the
// control bytes the pictures DOS shows (27 the arrow ←, 127 the house ⌂, 9 the circle
// ○); NUL shows as a blank.
std::string_view Cp437Glyph(uint8_t byte);

// How many terminal columns the character `code` takes: 1, 2 for a wide one (CJK,
// most emoji), 0 for one a terminal must not be sent as itself (C1 controls,
// combining marks, format and direction controls, noncharacters).
int TerminalWidth(char32_t code);

// One column of the terminal: the glyph drawn there and its attribute. The second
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
// them), still there and one that a terminal draws (TerminalWidth 1 or 2), shows as
// itself in its first cells, followed by blanks to the end of its cells; every other
// byte shows as its code page 437 glyph. So every cell keeps the column the model
// gives it. `shown` gets `count` columns.
void ShowRow(const Cell* cells, const uint8_t* characters, int count, std::vector<ShownCell>& shown);

// The select-graphic-rendition sequence of an attribute byte. The normal colours,
// light grey on black, are the terminal's own colours, so plain text looks as the
// user's other programs do; bright foregrounds are the bright colours, bit 7 blinks.
std::string SgrOf(uint8_t attr);

class TerminalScreen {
 public:
  // What the terminal shows is not known at first: a cell is drawn once the program
  // writes it (even a blank over a blank of the model), and cells the program never
  // writes are left as the terminal has them.
  TerminalScreen(int columns, int rows);

  // Appends the bytes that bring the terminal to `model`'s cells (those that changed,
  // and those written where the terminal's content is not known), then puts its
  // cursor on the model's cursor; the model's written marks are cleared.
  void Draw(CellModel& model, std::string& out);
  // Scrolls the whole terminal up one row by a line feed on its bottom row, so the
  // row that goes reaches the terminal's history as it does for any program.
  void ScrollUp(std::string& out);
  // The terminal's own colours again, for what follows the program on it.
  void ResetColors(std::string& out);
  // After another program wrote on the terminal: nothing it shows is known, cursor and
  // colours neither, and nothing of it is drawn over until the program writes there.
  void Assume(CellModel& model);

 private:
  struct Row {
    std::vector<Cell> cells;       // the model's cells the row was drawn from
    std::vector<uint8_t> characters;
    std::vector<ShownCell> shown;  // what the terminal shows, where `known`
    std::vector<uint8_t> known;
  };
  void DrawRow(int row, const CellModel& model, std::string& out);
  void MoveTo(int column, int row, std::string& out);

  int columns_, rows_;
  std::vector<Row> front_;
  std::vector<ShownCell> scratch_;
  int cursor_column_ = 0, cursor_row_ = 0;  // 0: unknown
  int sgr_ = -1;                            // the attribute in force; -1: unknown
};

}  // namespace platform
