// The screen as cells: what every console backend writes into and reads back from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

// The cells, cursor, window and attribute, with the write rules: each byte goes into
// the cell at the cursor and the cursor moves right; past the window's right edge to
// the next row's left column; below the bottom row the window scrolls up. 13 moves to
// the left column, 10 one row down, 8 one column left (not past the edge), 7 writes
// nothing. Coordinates given here are 1-based; window bounds are 1-based screen cells.
class CellModel {
 public:
  CellModel(int columns, int rows, uint8_t attr);

  void Write(std::string_view bytes);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int CursorColumn() const { return x_ - left_ + 1; }     // relative to the window
  int CursorRow() const { return y_ - top_ + 1; }
  void MoveCursor(int column, int row);                  // outside the window: ignored
  void SetWindow(int left, int top, int right, int bottom);
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  uint8_t attr() const { return attr_; }
  void set_attr(uint8_t attr) { attr_ = attr; }
  Cell At(int column, int row) const;                     // 1-based screen cell
  void Put(int column, int row, Cell cell);
  // The text of one screen row, trailing blanks removed.
  std::string RowText(int row) const;
  // The top-left 80x25 cells, and putting them back.
  ScreenImage Image() const;
  void SetImage(const ScreenImage& image);
  // Set when a write scrolled the window; the terminal backend redraws then.
  bool TakeScrolled();

 private:
  void Scroll();
  int columns_, rows_;
  int left_ = 1, top_ = 1, right_, bottom_;
  int x_ = 1, y_ = 1;   // absolute, 1-based
  uint8_t attr_;
  bool scrolled_ = false;
  std::vector<Cell> cells_;
};

}  // namespace platform
