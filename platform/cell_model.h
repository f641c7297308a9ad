// The screen as cells: what every console backend that keeps its own picture of the
// screen writes into and reads back from, and the base class of those backends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace platform {

// The cells, cursor, window and attribute, with the write rules: each byte goes into
// the cell at the cursor and the cursor moves right; past the window's right edge to
// the next row's left column; below the bottom row the window scrolls up. 13 moves to
// the left column, 10 one row down, 8 one column left (not past the edge), 7 writes
// nothing; every other byte is a cell. Coordinates given here are 1-based; window
// bounds are 1-based screen cells.
//
// Beside the cells the model knows which of them hold a UTF-8 character that one
// write put whole on one row, in a text that is UTF-8 wherever it is not ASCII (bytes
// that UTF-8 never holds, such as 255, aside): a terminal shows those as the
// character and every other byte as its code page 437 glyph. Bytes that only meet in
// the cells, such as a frame's edge and its corner (196 and 191 are the UTF-8 of a
// letter), were never one; nor are two line-drawing bytes in a line of art.
class CellModel {
 public:
  CellModel(int columns, int rows, uint8_t attr);

  void Write(std::string_view bytes);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int CursorColumn() const { return x_ - left_ + 1; }     // relative to the window
  int CursorRow() const { return y_ - top_ + 1; }
  void MoveCursor(int column, int row);                  // outside the window: ignored
  // A window off the screen or turned inside out is ignored; otherwise the cursor goes
  // to its top-left corner.
  void SetWindow(int left, int top, int right, int bottom);
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  bool WholeScreen() const { return left_ == 1 && top_ == 1 && right_ == columns_ && bottom_ == rows_; }
  uint8_t attr() const { return attr_; }
  void set_attr(uint8_t attr) { attr_ = attr; }
  Cell At(int column, int row) const;                     // 1-based screen cell
  void Put(int column, int row, Cell cell);   // no longer part of a character
  // The cells of one screen row, `columns()` of them.
  const Cell* RowCells(int row) const { return &cells_[static_cast<size_t>(row - 1) * columns_]; }
  // For each cell of the row, the length (2 to 4) of the UTF-8 character that one write
  // put there whole, starting in that cell; 0 for every other cell.
  const uint8_t* RowCharacters(int row) const { return &characters_[static_cast<size_t>(row - 1) * columns_]; }
  // For each cell of the row, non-zero when the program wrote it (text, Put, an image,
  // Fill) since the last ClearWritten; the mark moves with the cell when the window
  // scrolls. A terminal draws such a cell even where it does not know what it shows.
  const uint8_t* RowWritten(int row) const { return &written_[static_cast<size_t>(row - 1) * columns_]; }
  void ClearWritten() { std::fill(written_.begin(), written_.end(), 0); }
  // The text of one screen row, trailing blanks removed.
  std::string RowText(int row) const;
  // The top-left 80x25 cells, and putting them back. An image written back gets the
  // characters its cells held when it was read, from the image read lately that it
  // matches best (the outer one of saves inside saves too): a character comes back
  // where all its cells are as they were then.
  ScreenImage Image() const;
  void SetImage(const ScreenImage& image);
  // Every cell becomes `cell`; cursor, window and attribute stay.
  void Fill(Cell cell);
  // Called just before the window scrolls up one row, while the row that goes is still
  // there: a terminal draws it first, so it reaches the terminal's history.
  void set_before_scroll(std::function<void()> hook) { before_scroll_ = std::move(hook); }

 private:
  std::size_t Index(int column, int row) const { return static_cast<size_t>(row - 1) * columns_ + (column - 1); }
  bool OnScreen(int column, int row) const { return column >= 1 && row >= 1 && column <= columns_ && row <= rows_; }
  void LineFeed();
  void Scroll();
  int columns_, rows_;
  int left_ = 1, top_ = 1, right_, bottom_;
  int x_ = 1, y_ = 1;   // absolute, 1-based
  uint8_t attr_;
  std::vector<Cell> cells_;
  std::vector<uint8_t> characters_;   // see RowCharacters
  std::vector<uint8_t> written_;      // see RowWritten
  // The images read lately, newest first, each with the characters of its cells then.
  struct ImageRead {
    ScreenImage image;
    std::vector<uint8_t> characters;
  };
  static constexpr std::size_t kImagesKept = 8;
  mutable std::deque<ImageRead> images_read_;
  std::function<void()> before_scroll_;
};

// A console whose screen is a cell model: the operations that only read or change the
// model, written once for every backend that keeps one (the plain-output consoles, the
// POSIX terminal, the virtual console). Write, Flush and the input stay the backend's.
class ModelConsole : public Console {
 public:
  ModelConsole(int columns, int rows, uint8_t attr) : model_(columns, rows, attr) {}

  int CursorColumn() override { return model_.CursorColumn(); }
  int CursorRow() override { return model_.CursorRow(); }
  void MoveCursor(int column, int row) override { model_.MoveCursor(column, row); }
  void Window(int& left, int& top, int& right, int& bottom) override {
    left = model_.left();
    top = model_.top();
    right = model_.right();
    bottom = model_.bottom();
  }
  void SetWindow(int left, int top, int right, int bottom) override { model_.SetWindow(left, top, right, bottom); }
  int Width() override { return model_.columns(); }
  uint8_t Attribute() override { return model_.attr(); }
  void SetAttribute(uint8_t attr) override { model_.set_attr(attr); }
  ScreenImage ReadImage() override { return model_.Image(); }
  void WriteImage(const ScreenImage& image) override { model_.SetImage(image); }

  const CellModel& model() const { return model_; }

 protected:
  CellModel model_;
};

}  // namespace platform
