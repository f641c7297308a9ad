#include "platform/console/posix/terminal_screen.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// DOS colour numbers to ANSI colour numbers.
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string SgrOf(uint8_t attr) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  std::string sgr = "\x1b[0";
  if (fg != 7) sgr += (fg < 8 ? ";3" : ";9") + std::to_string(kAnsiColor[fg & 7]);
  if (bg != 0) sgr += ";4" + std::to_string(kAnsiColor[bg]);
  if (attr & 0x80) sgr += ";5";
  return sgr + "m";
}

TerminalScreen::TerminalScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  front_.resize(static_cast<std::size_t>(rows));
  for (Row& row : front_) {
    row.shown.assign(static_cast<std::size_t>(columns), ShownCell{});
    row.known.assign(static_cast<std::size_t>(columns), 0);
  }
}

void TerminalScreen::Draw(const CellModel& model, std::string& out) {
  const auto n = static_cast<std::size_t>(columns_);
  for (int r = 1; r <= rows_; ++r) {
    Row& front = front_[r - 1];
    const Cell* cells = model.RowCells(r);
    const uint8_t* characters = model.RowCharacters(r);
    const uint8_t* known = model.RowKnown(r);
    // A row drawn from these very cells has nothing new to show.
    if (front.cells.size() == n && std::equal(cells, cells + n, front.cells.begin()) &&
        std::equal(characters, characters + n, front.characters.begin()) &&
        std::equal(known, known + n, front.model_known.begin()))
      continue;
    ShowRow(cells, characters, columns_, scratch_);
    for (int c = 0; c < columns_; ++c) {
      if (known[c] != 0 && (front.known[c] == 0 || front.shown[c] != scratch_[c])) {
        DrawRow(r, model, out);
        break;
      }
    }
    // Drawn, or nothing to draw: either way the terminal shows what these cells say.
    front.cells.assign(cells, cells + n);
    front.characters.assign(characters, characters + n);
    front.model_known.assign(known, known + n);
  }
  MoveTo(model.left() + model.CursorColumn() - 1, model.top() + model.CursorRow() - 1, out);
}

// `scratch_` holds how the row shows.
void TerminalScreen::DrawRow(int row, const CellModel& model, std::string& out) {
  Row& front = front_[row - 1];
  const uint8_t* known = model.RowKnown(row);
  const std::vector<ShownCell>& now = scratch_;
  const std::vector<ShownCell>& was = front.shown;
  // A column is drawn when the model knows it and the terminal shows something else
  // there, or something we do not know.
  const auto due = [&](int k) { return known[k] != 0 && (front.known[k] == 0 || now[k] != was[k]); };
  // A column drawn through between two changes: known on both sides and the same.
  const auto passable = [&](int k) { return known[k] != 0 && front.known[k] != 0; };
  for (int c = 0; c < columns_;) {
    if (!due(c)) {
      ++c;
      continue;
    }
    // A run of changed columns; short gaps of known columns between changes are drawn
    // through, which costs less than moving the cursor over them.
    int first = c, last = c;
    for (int k = c + 1; k < columns_ && k - last <= 4 && (due(k) || passable(k)); ++k)
      if (due(k)) last = k;
    // Whole wide glyphs only, the new ones and the old ones a change would cut.
    while (first > 0 && (now[first].width == 0 || was[first].width == 0)) --first;
    while (last + 1 < columns_ && (now[last + 1].width == 0 || was[last + 1].width == 0)) ++last;
    MoveTo(first + 1, row, out);
    for (int k = first; k <= last; ++k) {
      front.known[k] = 1;
      front.shown[k] = now[k];
      if (now[k].width == 0) continue;
      if (sgr_ != now[k].attr) {
        out += SgrOf(now[k].attr);
        sgr_ = now[k].attr;
      }
      out += now[k].glyph();
      cursor_column_ += now[k].width;
    }
    // After the last column a terminal holds its wrap back, or not: unknown.
    if (cursor_column_ > columns_) cursor_column_ = 0;
    c = last + 1;
  }
}

void TerminalScreen::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalScreen::ScrollUp(std::string& out) {
  MoveTo(1, rows_, out);
  ResetColors(out);  // the new row comes blank in the normal colours
  out += "\r\n";
  cursor_column_ = 1;
  std::rotate(front_.begin(), front_.begin() + 1, front_.end());
  front_.back().shown.assign(static_cast<std::size_t>(columns_), ShownCell{});
  front_.back().known.assign(static_cast<std::size_t>(columns_), 1);
  front_.back().cells.clear();
}

void TerminalScreen::ResetColors(std::string& out) {
  if (sgr_ == 0x07) return;
  out += "\x1b[0m";
  sgr_ = 0x07;
}

void TerminalScreen::Assume() {
  for (Row& row : front_) {
    row.known.assign(static_cast<std::size_t>(columns_), 0);
    row.cells.clear();
  }
  cursor_column_ = cursor_row_ = 0;
  sgr_ = -1;
}

}  // namespace platform
