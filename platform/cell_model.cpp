/*
 * Turns a stream of bytes into a grid of cells and reads it back as cells, images or text. Write
 * places bytes through Put and moves the cursor, calling Scroll when it would leave the window's
 * bottom row. At and Put do the bounds checks and the row-by-row indexing for the other methods,
 * and the cursor is held in screen coordinates, not window ones.
 */
#include <algorithm>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {

CellModel::CellModel(int columns, int rows, uint8_t attr)
    : columns_(columns), rows_(rows), right_(columns), bottom_(rows), attr_(attr),
      cells_(static_cast<size_t>(columns) * rows, Cell{' ', attr}) {}

void CellModel::Write(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto c = static_cast<uint8_t>(byte);
    switch (c) {
      case 7:
        break;
      case 8:
        if (x_ > left_) --x_;
        break;
      case 10:
        if (y_ == bottom_) Scroll(); else ++y_;
        break;
      case 13:
        x_ = left_;
        break;
      default:
        Put(x_, y_, Cell{c, attr_});
        // The wrap comes right after the last column is filled, not before the next byte, so
        // filling the window's bottom right cell scrolls at once.
        if (++x_ > right_) {
          x_ = left_;
          if (y_ == bottom_) Scroll(); else ++y_;
        }
    }
  }
}

void CellModel::Scroll() {
  // Going from the top down, each row is read before it is overwritten.
  for (int row = top_; row < bottom_; ++row)
    for (int col = left_; col <= right_; ++col) Put(col, row, At(col, row + 1));
  for (int col = left_; col <= right_; ++col) Put(col, bottom_, Cell{' ', attr_});
  scrolled_ = true;
}

bool CellModel::TakeScrolled() {
  const bool was = scrolled_;
  scrolled_ = false;
  return was;
}

void CellModel::MoveCursor(int column, int row) {
  const int x = left_ + column - 1, y = top_ + row - 1;
  if (column < 1 || row < 1 || x > right_ || y > bottom_) return;
  x_ = x;
  y_ = y;
}

void CellModel::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > columns_ || bottom > rows_ || left > right || top > bottom) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  x_ = left_;
  y_ = top_;
}

Cell CellModel::At(int column, int row) const {
  // Off the screen reads as a blank, so Image() of a screen smaller than the image is padded with
  // blanks.
  if (column < 1 || row < 1 || column > columns_ || row > rows_) return Cell{' ', attr_};
  return cells_[static_cast<size_t>(row - 1) * columns_ + (column - 1)];
}

void CellModel::Put(int column, int row, Cell cell) {
  if (column < 1 || row < 1 || column > columns_ || row > rows_) return;
  cells_[static_cast<size_t>(row - 1) * columns_ + (column - 1)] = cell;
}

ScreenImage CellModel::Image() const {
  ScreenImage image;
  for (int r = 1; r <= kImageRows; ++r)
    for (int c = 1; c <= kImageColumns; ++c) image[(r - 1) * kImageColumns + c - 1] = At(c, r);
  return image;
}

void CellModel::SetImage(const ScreenImage& image) {
  for (int r = 1; r <= kImageRows; ++r)
    for (int c = 1; c <= kImageColumns; ++c) Put(c, r, image[(r - 1) * kImageColumns + c - 1]);
}

std::string CellModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= columns_; ++col) text += static_cast<char>(At(col, row).ch);
  // In an all-blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace platform
