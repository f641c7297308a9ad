// What the POSIX terminal shows, drawn from the cell model: the bytes that bring a
// terminal from what it shows to what the model holds, changed cells only (a back
// buffer, the model, against a front buffer, the terminal). Pure: no I/O here, the
// terminal presenter sends the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/console/glyphs.h"

namespace platform {

// The select-graphic-rendition sequence of an attribute byte. The normal colours,
// light grey on black, are the terminal's own colours, so plain text looks as the
// user's other programs do; bright foregrounds are the bright colours, bit 7 blinks.
std::string SgrOf(uint8_t attr);

class TerminalScreen {
 public:
  // What the terminal shows is not known at first: a cell is drawn once the model
  // knows it, and cells the model does not know are left as the terminal has them.
  TerminalScreen(int columns, int rows);

  // Appends the bytes that bring the terminal to `model`'s known cells (those that
  // changed, and those known where what the terminal shows is not), then puts its
  // cursor on the model's cursor.
  void Draw(const CellModel& model, std::string& out);
  // Scrolls the whole terminal up one row by a line feed on its bottom row, so the
  // row that goes reaches the terminal's history as it does for any program.
  void ScrollUp(std::string& out);
  // The terminal's own colours again, for what follows the program on it.
  void ResetColors(std::string& out);
  // After another program wrote on the terminal: nothing it shows is known, cursor and
  // colours neither.
  void Assume();

 private:
  struct Row {
    std::vector<ShownCell> shown;  // what the terminal shows, where `known`
    std::vector<uint8_t> known;
    // The model's row it was drawn from, to tell an unchanged row at a glance.
    std::vector<Cell> cells;
    std::vector<uint8_t> characters, model_known;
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
