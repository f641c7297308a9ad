// The screen as cells: the one truth of what the console shows, on every backend. The
// console writes into it, and each backend's presenter shows it (a terminal, the Win32
// console) or has nothing to show (plain output, the tests' console).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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

// The cells, cursor, window and attribute, with the write rules: each byte goes into
// the cell at the cursor and the cursor moves right; past the window's right edge to
// the next row's left column; below the bottom row the window scrolls up. 13 moves to
// the left column, 10 one row down, 8 one column left (not past the edge), 7 writes
// nothing; every other byte is a cell. Coordinates given here are 1-based; window
// bounds are 1-based screen cells.
//
// Beside the cells the model knows which of them hold a UTF-8 character that one
// write put whole on one row, in a text that is UTF-8 wherever it is not ASCII (bytes
// that UTF-8 never holds, such as 255, aside): a screen shows those as the character
// and every other byte as its code page 437 glyph. Bytes that only meet in the cells,
// such as a frame's edge and its corner (196 and 191 are the UTF-8 of a letter), were
// never one; nor is anything written by WriteGlyphs, which is how the toolbox draws.
// The rule is the whole text's, so a text of line-drawing bytes alone that happens to
// be well-formed UTF-8 ("\xDA\xBF", the letter U+06BF) shows as that letter: the known
// price of showing names as their characters.
//
// And it knows which cells it does not know: what a terminal showed before the program
// started, or after another program ran on it. Such a cell reads as a blank, is never
// drawn over until the program writes it, and an image written back leaves it alone
// where the image still holds the blank it was read as.
class CellModel {
 public:
  // `known` false: what the screen shows is not known yet (a terminal at the start).
  CellModel(int columns, int rows, uint8_t attr, bool known = true);

  void Write(std::string_view bytes);
  // Writes as Write does, every byte a code page 437 glyph: never a UTF-8 character.
  void WriteGlyphs(std::string_view bytes);
  // Write and WriteGlyphs (`characters` false) one cell at a time: the plain form of
  // the runs of cells they write at once, which the tests compare them with.
  void WritePlain(std::string_view bytes, bool characters);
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
  // Puts a cell there, known and no longer part of a character.
  void Put(int column, int row, Cell cell);
  // The cells of one screen row, `columns()` of them.
  const Cell* RowCells(int row) const { return &cells_[Index(1, row)]; }
  // For each cell of the row, the length (2 to 4) of the UTF-8 character that one write
  // put there whole, starting in that cell; 0 for every other cell.
  const uint8_t* RowCharacters(int row) const { return &characters_[Index(1, row)]; }
  // For each cell of the row, non-zero when the model knows what it shows.
  const uint8_t* RowKnown(int row) const { return &known_[Index(1, row)]; }
  // The text of one screen row, trailing blanks removed.
  std::string RowText(int row) const;
  // The window's cells blank in the current attribute, the cursor at its top left.
  void Clear();
  // Nothing shown is known any more (another program wrote on the screen).
  void Forget();
  // One cell is not known (a screen read back held a character no byte stands for).
  void Forget(int column, int row);
  // The top-left 80x25 cells, and putting them back. An image written back gets the
  // characters its cells held when it was read, from the image read lately that it
  // matches best (the outer one of saves inside saves too): a character comes back
  // where all its cells are as they were then. Cells unknown when it was read, unknown
  // still and blank in the image as they were read, are left alone.
  ScreenImage Image() const;
  void SetImage(const ScreenImage& image);
  // Called just before the window scrolls up one row, while the row that goes is still
  // there: a terminal draws it first, so it reaches the terminal's history.
  void set_before_scroll(std::function<void()> hook) { before_scroll_ = std::move(hook); }

 private:
  std::size_t Index(int column, int row) const { return static_cast<size_t>(row - 1) * columns_ + (column - 1); }
  bool OnScreen(int column, int row) const { return column >= 1 && row >= 1 && column <= columns_ && row <= rows_; }
  void WriteBytes(std::string_view bytes, bool characters, bool in_runs);
  // Writes the cells of `run`, none of them a control byte, from the cursor on, all on
  // its row; `lengths` as CharactersOf gives them for the run, or null.
  void PutRun(std::string_view run, const uint8_t* lengths);
  void LineFeed();
  void Scroll();
  int columns_, rows_;
  int left_ = 1, top_ = 1, right_, bottom_;
  int x_ = 1, y_ = 1;   // absolute, 1-based
  uint8_t attr_;
  std::vector<Cell> cells_;
  std::vector<uint8_t> characters_;   // see RowCharacters
  std::vector<uint8_t> known_;        // see RowKnown
  // The images read lately, newest first, each with the characters of its cells then
  // and which of its cells were unknown.
  struct ImageRead {
    ScreenImage image;
    std::vector<uint8_t> characters;
    std::vector<uint8_t> unknown;
  };
  static constexpr std::size_t kImagesKept = 8;
  mutable std::deque<ImageRead> images_read_;
  std::function<void()> before_scroll_;
};

}  // namespace platform
