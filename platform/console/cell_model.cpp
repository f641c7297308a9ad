#include "platform/console/cell_model.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"
#include "platform/byte_scan.h"
#include "platform/utf8.h"

namespace platform {

CellModel::CellModel(int columns, int rows, uint8_t attr, bool known)
    : columns_(columns), rows_(rows), right_(columns), bottom_(rows), attr_(attr),
      cells_(static_cast<size_t>(columns) * rows, Cell{' ', attr}), characters_(cells_.size(), 0),
      known_(cells_.size(), known ? 1 : 0) {}

namespace {

// Bytes that no UTF-8 text holds.
bool NeverUtf8(uint8_t c) { return c == 0xC0 || c == 0xC1 || c >= 0xF5; }

// For each byte of `bytes`, the length of the UTF-8 character starting there, or 0.
// The write is UTF-8 text when each run of non-ASCII bytes in it is UTF-8; otherwise
// it is code page 437 throughout. So line art keeps its glyphs even where two of its
// bytes are UTF-8 by chance: "\xB3 \xDA\xBF" (a side, then a corner beside a corner)
// holds the pair DA BF, but the lone B3 says what the line is. Bytes that are never
// UTF-8 (255, which directory mode puts between words) say nothing either way, so
// they spoil no name around them.
std::vector<uint8_t> CharactersOf(std::string_view bytes) {
  std::vector<uint8_t> lengths(bytes.size(), 0);
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c < 0x80 || NeverUtf8(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x80 && !NeverUtf8(static_cast<uint8_t>(bytes[end])))
      ++end;
    if (!IsWellFormedUtf8(bytes.substr(i, end - i))) return lengths;
    runs.emplace_back(i, end);
    i = end;
  }
  for (const auto& [start, end] : runs) {
    for (std::size_t k = start; k < end;) {
      const std::size_t n = Utf8SequenceAt(bytes, k);
      lengths[k] = static_cast<uint8_t>(n);
      k += n;
    }
  }
  return lengths;
}

// The bytes that are no cell: 7 writes nothing, 8, 10 and 13 move the cursor.
constexpr ByteSet kControlBytes{{7, 8}, {10, 10}, {13, 13}};

}  // namespace

void CellModel::Write(std::string_view bytes) { WriteBytes(bytes, true, true); }

void CellModel::WriteGlyphs(std::string_view bytes) { WriteBytes(bytes, false, true); }

void CellModel::WritePlain(std::string_view bytes, bool characters) { WriteBytes(bytes, characters, false); }

void CellModel::WriteBytes(std::string_view bytes, bool characters, bool in_runs) {
  const std::vector<uint8_t> lengths =
      characters && !IsAscii(bytes) ? CharactersOf(bytes) : std::vector<uint8_t>();
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (kControlBytes.Contains(c)) {
      switch (c) {
        case 8:
          if (x_ > left_) --x_;
          break;
        case 10:
          LineFeed();
          break;
        case 13:
          x_ = left_;
          break;
      }
      ++i;
      continue;
    }
    // The cells up to the next control byte or the row's end, at once; one by one in
    // the plain form.
    std::size_t run = 1;
    if (in_runs && OnScreen(x_, y_) && x_ <= right_) {
      const std::size_t room = static_cast<std::size_t>(right_ - x_ + 1);
      run = FindFirst<kControlBytes>(bytes.data() + i, std::min(bytes.size() - i, room));
      PutRun(bytes.substr(i, run), lengths.empty() ? nullptr : lengths.data() + i);
      x_ += static_cast<int>(run) - 1;
    } else {
      Put(x_, y_, Cell{c, attr_});
      // A character that fits the row whole is one; cut by the edge it is bytes.
      if (!lengths.empty() && lengths[i] != 0 && x_ + lengths[i] - 1 <= right_ && OnScreen(x_, y_))
        characters_[Index(x_, y_)] = lengths[i];
    }
    i += run;
    if (++x_ > right_) {
      x_ = left_;
      LineFeed();
    }
  }
}

void CellModel::PutRun(std::string_view run, const uint8_t* lengths) {
  const std::size_t at = Index(x_, y_);
  Cell* const cells = cells_.data() + at;
  for (std::size_t k = 0; k < run.size(); ++k) cells[k] = Cell{static_cast<uint8_t>(run[k]), attr_};
  std::fill_n(known_.begin() + static_cast<std::ptrdiff_t>(at), run.size(), uint8_t{1});
  uint8_t* const characters = characters_.data() + at;
  std::fill_n(characters, run.size(), uint8_t{0});
  if (lengths == nullptr) return;
  // As Put then the character's length: a character that fits the row whole is one.
  for (std::size_t k = 0; k < run.size(); ++k)
    if (lengths[k] != 0 && x_ + static_cast<int>(k) + lengths[k] - 1 <= right_) characters[k] = lengths[k];
}

void CellModel::LineFeed() {
  if (y_ == bottom_) Scroll();
  else ++y_;
}

void CellModel::Scroll() {
  if (before_scroll_) before_scroll_();
  const auto width = static_cast<std::ptrdiff_t>(right_ - left_ + 1);
  if (width == columns_ && bottom_ > top_) {
    // A window as wide as the screen is one block of rows.
    const std::size_t from = Index(1, top_ + 1), to = Index(1, top_), end = Index(1, bottom_ + 1);
    std::copy(cells_.begin() + from, cells_.begin() + end, cells_.begin() + to);
    std::copy(characters_.begin() + from, characters_.begin() + end, characters_.begin() + to);
    std::copy(known_.begin() + from, known_.begin() + end, known_.begin() + to);
    for (int col = left_; col <= right_; ++col) Put(col, bottom_, Cell{' ', attr_});
    return;
  }
  for (int row = top_; row < bottom_; ++row) {
    std::copy_n(cells_.begin() + Index(left_, row + 1), width, cells_.begin() + Index(left_, row));
    std::copy_n(characters_.begin() + Index(left_, row + 1), width, characters_.begin() + Index(left_, row));
    std::copy_n(known_.begin() + Index(left_, row + 1), width, known_.begin() + Index(left_, row));
  }
  for (int col = left_; col <= right_; ++col) Put(col, bottom_, Cell{' ', attr_});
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
  if (!OnScreen(column, row)) return Cell{' ', attr_};
  return cells_[Index(column, row)];
}

void CellModel::Put(int column, int row, Cell cell) {
  if (!OnScreen(column, row)) return;
  cells_[Index(column, row)] = cell;
  characters_[Index(column, row)] = 0;
  known_[Index(column, row)] = 1;
}

void CellModel::Clear() {
  for (int row = top_; row <= bottom_; ++row)
    for (int col = left_; col <= right_; ++col) Put(col, row, Cell{' ', attr_});
  x_ = left_;
  y_ = top_;
}

void CellModel::Forget() {
  std::fill(cells_.begin(), cells_.end(), Cell{});
  std::fill(characters_.begin(), characters_.end(), 0);
  std::fill(known_.begin(), known_.end(), 0);
}

void CellModel::Forget(int column, int row) {
  if (!OnScreen(column, row)) return;
  cells_[Index(column, row)] = Cell{};
  characters_[Index(column, row)] = 0;
  known_[Index(column, row)] = 0;
}

ScreenImage CellModel::Image() const {
  constexpr std::size_t kCells = kImageColumns * kImageRows;
  ImageRead read{{}, std::vector<uint8_t>(kCells, 0), std::vector<uint8_t>(kCells, 0)};
  for (int r = 1; r <= kImageRows; ++r)
    for (int c = 1; c <= kImageColumns; ++c) {
      const std::size_t i = static_cast<std::size_t>((r - 1) * kImageColumns + c - 1);
      read.image[i] = At(c, r);
      if (!OnScreen(c, r)) continue;
      read.characters[i] = characters_[Index(c, r)];
      read.unknown[i] = known_[Index(c, r)] == 0;
    }
  // The same image read again moves to the front and pushes out no other.
  const auto same = std::find_if(images_read_.begin(), images_read_.end(), [&](const ImageRead& known) {
    return known.image == read.image && known.characters == read.characters && known.unknown == read.unknown;
  });
  if (same != images_read_.end()) images_read_.erase(same);
  images_read_.push_front(read);
  if (images_read_.size() > kImagesKept) images_read_.pop_back();
  return read.image;
}

void CellModel::SetImage(const ScreenImage& image) {
  const ImageRead* best = nullptr;
  std::ptrdiff_t best_equal = 0;
  for (const ImageRead& known : images_read_) {
    std::ptrdiff_t equal = 0;
    for (std::size_t i = 0; i < image.size(); ++i) equal += image[i] == known.image[i];
    if (equal > best_equal) {
      best = &known;
      best_equal = equal;
    }
  }
  for (int r = 1; r <= kImageRows; ++r)
    for (int c = 1; c <= kImageColumns; ++c) {
      const std::size_t i = static_cast<std::size_t>((r - 1) * kImageColumns + c - 1);
      const bool left_alone = best != nullptr && best->unknown[i] && OnScreen(c, r) && known_[Index(c, r)] == 0 &&
                              image[i] == best->image[i];
      if (!left_alone) Put(c, r, image[i]);
    }
  if (best == nullptr) return;
  for (int r = 1; r <= kImageRows; ++r)
    for (int c = 1; c <= kImageColumns; ++c) {
      const std::size_t i = static_cast<std::size_t>((r - 1) * kImageColumns + c - 1);
      const int length = best->characters[i];
      if (length == 0 || !OnScreen(c + length - 1, r) || c + length - 1 > kImageColumns) continue;
      if (std::equal(image.begin() + i, image.begin() + i + length, best->image.begin() + i))
        characters_[Index(c, r)] = static_cast<uint8_t>(length);
    }
}

std::string CellModel::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= columns_; ++col) text += static_cast<char>(At(col, row).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace platform
