#include "platform/console/cell_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(CellModel, WrapsAtTheRightEdgeAndScrollsBelowTheBottom) {
  CellModel m(4, 2, 0x07);
  m.Write("abcdefgh");
  // "abcd" was scrolled away by the wrap after "h".
  EXPECT_EQ(m.RowText(1), "efgh");
  EXPECT_EQ(m.RowText(2), "");
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 2);
}

TEST(CellModel, ControlBytesMoveTheCursorWithoutWriting) {
  CellModel m(10, 3, 0x07);
  m.Write("ab\x07" "c\x08\x08X\r\nY");
  EXPECT_EQ(m.RowText(1), "aXc");
  EXPECT_EQ(m.RowText(2), "Y");
  m.Write("\r\x08\x08");  // backspace stops at the left edge
  EXPECT_EQ(m.CursorColumn(), 1);
}

TEST(CellModel, EveryByteButTheFourControlsIsACell) {
  for (int b = 0; b < 256; ++b) {
    CellModel m(10, 3, 0x07);
    m.MoveCursor(5, 2);
    m.Write(std::string(1, static_cast<char>(b)));
    const bool control = b == 7 || b == 8 || b == 10 || b == 13;
    EXPECT_EQ(m.At(5, 2).ch, control ? ' ' : b) << b;
    EXPECT_EQ(m.CursorColumn(), control ? (b == 8 ? 4 : b == 13 ? 1 : 5) : 6) << b;
    EXPECT_EQ(m.CursorRow(), b == 10 ? 3 : 2) << b;
  }
}

// Everything a model holds that a write can change.
struct ModelState {
  std::vector<Cell> cells;
  std::vector<uint8_t> characters, known;
  int column, row;
  bool operator==(const ModelState&) const = default;
};

ModelState StateOf(const CellModel& m) {
  ModelState state{{}, {}, {}, m.CursorColumn(), m.CursorRow()};
  for (int row = 1; row <= m.rows(); ++row) {
    state.cells.insert(state.cells.end(), m.RowCells(row), m.RowCells(row) + m.columns());
    state.characters.insert(state.characters.end(), m.RowCharacters(row), m.RowCharacters(row) + m.columns());
    state.known.insert(state.known.end(), m.RowKnown(row), m.RowKnown(row) + m.columns());
  }
  return state;
}

// A write puts its runs of cells at once; the plain form, one cell at a time, must
// leave the same model: every byte value in every place of a text that wraps and
// scrolls, in windows of every kind, from every cursor column, with UTF-8 characters
// around it and cut by the window's edge, written as characters and as glyphs.
TEST(CellModel, RunsWrittenAtOnceLeaveWhatOneCellAtATimeLeaves) {
  struct Window {
    const char* name;
    int left, top, right, bottom;
  } windows[] = {{"whole screen", 1, 1, 9, 4}, {"inside", 3, 2, 6, 3}, {"one column", 4, 1, 4, 4},
                 {"full width, lower rows", 1, 2, 9, 4}};
  const std::string texts[] = {"ab\xC3\xA9" "cd\xE2\x82\xAC" "ef 1234567", "xy\xC3\xA9\xC3\xA9\xC3\xA9\xFFz",
                               "\r\n12\x08\x08 q"};
  for (const Window& w : windows)
    for (int start = 1; start <= w.right - w.left + 1; ++start)
      for (const std::string& text : texts)
        for (std::size_t place = 0; place <= text.size(); ++place)
          for (int b = 0; b < 256; ++b)
            for (const bool characters : {true, false}) {
              std::string bytes = text;
              bytes.insert(place, 1, static_cast<char>(b));
              CellModel fast(9, 4, 0x07, false), plain(9, 4, 0x07, false);
              for (CellModel* m : {&fast, &plain}) {
                m->SetWindow(w.left, w.top, w.right, w.bottom);
                m->MoveCursor(start, 1);
                m->set_attr(0x1E);
              }
              if (characters) fast.Write(bytes); else fast.WriteGlyphs(bytes);
              plain.WritePlain(bytes, characters);
              ASSERT_EQ(StateOf(fast), StateOf(plain))
                  << w.name << ", from column " << start << ", byte " << b << " at " << place << " of \""
                  << text << "\"" << (characters ? "" : " as glyphs");
            }
}

// Rows of the whole screen and the cursor after writes into a window.
TEST(CellModel, WritesInsideAWindow) {
  struct Case {
    const char* name;
    int left, top, right, bottom;     // the window
    std::string bytes;
    std::vector<std::string> rows;    // the screen's rows 1-5
    int column, row;                  // the cursor, relative to the window
  } cases[] = {
      {"a full row, then a line end, leaves an empty row", 1, 1, 8, 5, "12345678\r\nx",
       {"12345678", "", "x", "", ""}, 2, 3},
      {"the window wraps and scrolls, the screen beside it stays", 3, 2, 5, 3, "abcdefghij",
       {"#######", "##ghi##", "##j  ##", "#######", "#######"}, 2, 2},
      {"a line feed at the window's bottom scrolls the window only", 2, 4, 4, 5, "ab\r\ncd\r\nef",
       {"#######", "#######", "#######", "#cd####", "#ef ###"}, 3, 2},
      {"backspace stops at the window's left edge", 3, 2, 6, 3, "ab\b\b\bX",
       {"#######", "##Xb###", "#######", "#######", "#######"}, 2, 1},
      {"carriage return goes to the window's left column", 3, 2, 6, 3, "abc\rZ",
       {"#######", "##Zbc##", "#######", "#######", "#######"}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellModel m(c.right == 8 ? 8 : 7, 5, 0x07);
    if (c.right != 8) {
      for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 7; ++col) m.Put(col, row, Cell{'#', 0x07});
    }
    m.SetWindow(c.left, c.top, c.right, c.bottom);
    m.Write(c.bytes);
    std::vector<std::string> rows;
    for (int row = 1; row <= 5; ++row) rows.push_back(m.RowText(row));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(m.CursorColumn(), c.column);
    EXPECT_EQ(m.CursorRow(), c.row);
  }
}

TEST(CellModel, MoveOutsideTheWindowIsIgnored) {
  CellModel m(80, 25, 0x07);
  m.SetWindow(11, 6, 20, 10);
  m.MoveCursor(3, 2);
  EXPECT_EQ(m.CursorColumn(), 3);
  EXPECT_EQ(m.CursorRow(), 2);
  m.MoveCursor(11, 1);
  m.MoveCursor(1, 6);
  m.MoveCursor(0, 1);
  EXPECT_EQ(m.CursorColumn(), 3);
  EXPECT_EQ(m.CursorRow(), 2);
  m.Write("Z");
  EXPECT_EQ(m.At(13, 7).ch, 'Z');
}

TEST(CellModel, AWindowOffTheScreenOrInsideOutIsIgnored) {
  CellModel m(80, 25, 0x07);
  m.SetWindow(5, 5, 10, 10);
  for (const auto& w : std::vector<std::vector<int>>{{0, 1, 10, 10}, {1, 1, 81, 10}, {1, 1, 10, 26}, {6, 1, 5, 10}, {1, 6, 10, 5}}) {
    m.SetWindow(w[0], w[1], w[2], w[3]);
    EXPECT_EQ((std::vector<int>{m.left(), m.top(), m.right(), m.bottom()}), (std::vector<int>{5, 5, 10, 10}));
  }
  m.MoveCursor(3, 3);
  m.SetWindow(1, 1, 80, 25);  // a new window homes the cursor
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 1);
}

TEST(CellModel, WritesCarryTheCurrentAttributeAndScrollingFillsWithIt) {
  CellModel m(4, 2, 0x07);
  m.set_attr(0x1E);
  m.Write("x");
  EXPECT_EQ(m.At(1, 1), (Cell{'x', 0x1E}));
  m.Write("\r\n\n");
  EXPECT_EQ(m.At(4, 2), (Cell{' ', 0x1E}));
}

TEST(CellModel, TheHookSeesTheRowThatIsAboutToGo) {
  CellModel m(4, 2, 0x07);
  std::vector<std::string> seen;
  m.set_before_scroll([&] { seen.push_back(m.RowText(1)); });
  m.Write("one\r\ntwo\r\nsix\r\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}

TEST(CellModel, TheImageIsTheTopLeft80x25AndComesBack) {
  CellModel m(100, 30, 0x07);
  m.MoveCursor(80, 25);
  m.Write("ab");  // b wraps into column 1 of row 26, outside the image
  const ScreenImage image = m.Image();
  EXPECT_EQ(image[24 * kImageColumns + 79], (Cell{'a', 0x07}));
  CellModel other(100, 30, 0x07);
  other.SetImage(image);
  EXPECT_EQ(other.At(80, 25).ch, 'a');
  EXPECT_EQ(other.At(1, 26).ch, ' ');
  CellModel small(40, 10, 0x07);  // cells beyond a smaller screen read as blanks
  EXPECT_EQ(small.Image()[24 * kImageColumns + 79], (Cell{' ', 0x07}));
}

// Which cells hold a UTF-8 character that one write put there whole: the lengths of
// RowCharacters for the row, as a string of digits.
std::string Characters(const CellModel& m, int row) {
  std::string digits;
  for (int col = 0; col < m.columns(); ++col) digits += static_cast<char>('0' + m.RowCharacters(row)[col]);
  return digits;
}

TEST(CellModel, KnowsTheUtf8CharactersAWriteHeldWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    const char* characters;   // of row 1, 10 cells
  } cases[] = {
      {"a name", {"R\xC3\xB3s \xE6\x97\xA5"}, "0200030000"},
      {"four bytes", {"\xF0\x9F\x98\x80!"}, "4000000000"},
      {"255 between words spoils nothing", {"\xC3\xB3\xFF\xC3\x81"}, "2002000000"},
      {"line art whose bytes pair by chance", {"\xDA\xC4\xBF \xC9\xCD\xBB"}, "0000000000"},
      {"a pair of corners in a line of art", {"\xB3 \xDA\xBF TM"}, "0000000000"},
      {"one byte of code page 437 makes the text that", {"R\xC3\xB3s \x84"}, "0000000000"},
      {"a run with one stray byte is bytes", {"x\xC3\xB3\x84y"}, "0000000000"},
      {"bytes of two writes never join", {"\xC4", "\xBF"}, "0000000000"},
      {"a cut sequence", {"a\xE6\x97"}, "0000000000"},
      {"written over, the character is gone", {"\xC3\xB3", "\rx"}, "0000000000"},
      {"cut by the right edge", {"123456789\xC3\xB3"}, "0000000000"},
      {"just fitting the row", {"12345678\xC3\xB3"}, "0000000020"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellModel m(10, 3, 0x07);
    for (const std::string& w : c.writes) m.Write(w);
    EXPECT_EQ(Characters(m, 1), c.characters);
  }
}

TEST(CellModel, CharactersMoveWithAScrollAndComeBackWithTheImage) {
  CellModel m(80, 25, 0x07);
  m.Write("R\xC3\xB3s\r\n");
  m.SetWindow(1, 1, 80, 3);
  m.Write("\n\n\n");  // row 1 scrolls away, its character with it
  m.SetWindow(1, 1, 80, 25);
  EXPECT_EQ(m.RowCharacters(1)[1], 0);
  m.MoveCursor(1, 10);
  m.Write("B\xC3\xB6rk");
  const ScreenImage image = m.Image();
  m.MoveCursor(1, 10);
  m.Write("drawn over");
  m.SetImage(image);
  EXPECT_EQ(m.RowText(10), "B\xC3\xB6rk");
  EXPECT_EQ(m.RowCharacters(10)[1], 2);
}

TEST(CellModel, AnImageWrittenBackGetsTheCharactersItsCellsHeldWhenItWasRead) {
  // Row 10 holds "Börk" when the image is read; then, before it is written back:
  struct Case {
    const char* name;
    std::function<void(CellModel&, ScreenImage&)> between;
    const char* characters;  // of row 10, its first 6 cells, once the image is back
  } cases[] = {
      {"the row drawn over", [](CellModel& m, ScreenImage&) { m.MoveCursor(1, 10); m.Write("drawn over"); }, "020000"},
      {"a save inside the save: another image read, drawn over and written back",
       [](CellModel& m, ScreenImage&) {
         m.MoveCursor(1, 10);
         m.Write("caf\xC3\xA9!");
         const ScreenImage inner = m.Image();
         m.MoveCursor(1, 10);
         m.Write("drawn over");
         m.SetImage(inner);
         EXPECT_EQ(Characters(m, 10).substr(0, 6), "000200");
       },
       "020000"},
      {"another image read again and again",
       [](CellModel& m, ScreenImage&) {
         m.MoveCursor(1, 10);
         m.Write("x");
         for (int i = 0; i < 20; ++i) m.Image();
       },
       "020000"},
      {"a cell of the character changed in the image",  // C3 A9 would be another letter
       [](CellModel&, ScreenImage& image) { image[9 * kImageColumns + 2].ch = 0xA9; }, "000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellModel m(80, 25, 0x07);
    m.MoveCursor(1, 10);
    m.Write("B\xC3\xB6rk");
    ScreenImage image = m.Image();
    c.between(m, image);
    m.SetImage(image);
    EXPECT_EQ(Characters(m, 10).substr(0, 6), c.characters);
  }
}

// Which cells of a row the model knows, as a string of 0 and 1.
std::string Known(const CellModel& m, int row) {
  std::string bits;
  for (int col = 0; col < m.columns(); ++col) bits += m.RowKnown(row)[col] != 0 ? '1' : '0';
  return bits;
}

// A terminal's model starts knowing nothing; the program's writes are known, a scroll
// moves what is known with the cells, and another program's run forgets it all.
TEST(CellModel, KnowsTheCellsTheProgramWrote) {
  CellModel m(6, 3, 0x07, false);
  EXPECT_EQ(Known(m, 1), "000000");
  m.MoveCursor(2, 2);
  m.Write("ab");
  EXPECT_EQ(Known(m, 2), "011000");
  m.MoveCursor(1, 3);
  m.Write("\n");  // a scroll: row 2 moves up, the new bottom row is blank and known
  EXPECT_EQ(Known(m, 1), "011000");
  EXPECT_EQ(Known(m, 3), "111111");
  m.Forget();
  EXPECT_EQ(Known(m, 1), "000000");
  EXPECT_EQ(m.RowText(1), "");
  m.Put(6, 1, Cell{'x', 0x07});
  m.Forget(6, 1);
  EXPECT_EQ(Known(m, 1), "000000");
  EXPECT_EQ(m.At(6, 1), (Cell{' ', 0x07}));
}

// A clear covers the whole window, on a screen larger than 80x25 too.
TEST(CellModel, AClearCoversTheWholeWindow) {
  CellModel m(100, 30, 0x07, false);
  m.MoveCursor(90, 28);
  m.set_attr(0x1E);
  m.Clear();
  for (int row = 1; row <= 30; ++row) EXPECT_EQ(Known(m, row), std::string(100, '1')) << row;
  EXPECT_EQ(m.At(100, 30), (Cell{' ', 0x1E}));
  EXPECT_EQ(m.CursorColumn(), 1);
  EXPECT_EQ(m.CursorRow(), 1);
  m.SetWindow(11, 6, 20, 10);
  m.set_attr(0x07);
  m.Write("x");
  m.Clear();  // the window only
  EXPECT_EQ(m.At(11, 6), (Cell{' ', 0x07}));
  EXPECT_EQ(m.At(21, 6), (Cell{' ', 0x1E}));
}

// What the screen showed before the program, or what another program wrote, is not
// in an image: it reads as blanks. Written back, the image leaves those cells alone
// where the program has not drawn since, so what the user saw stays; where it drew,
// the blank of the image comes back.
TEST(CellModel, AnImageWrittenBackLeavesTheCellsItDidNotKnowAlone) {
  CellModel m(80, 25, 0x07, false);
  m.MoveCursor(1, 10);
  m.Write("ours");
  const ScreenImage image = m.Image();
  EXPECT_EQ(image[0], (Cell{' ', 0x07}));
  m.MoveCursor(1, 1);
  m.set_attr(0x4F);
  m.Write("drawn over the unknown");
  m.MoveCursor(1, 10);
  m.Write("drawn");
  m.SetImage(image);
  EXPECT_EQ(m.RowText(10), "ours");
  // "drawn" was one cell longer: that cell gets the image's blank; the rest of row 10
  // is still the screen's.
  EXPECT_EQ(Known(m, 10).substr(0, 6), "111110");
  EXPECT_EQ(Known(m, 1).substr(0, 24), std::string(22, '1') + "00");
  EXPECT_EQ(m.At(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(Known(m, 2), std::string(80, '0'));
  // An image never read is written whole.
  CellModel fresh(80, 25, 0x07, false);
  fresh.SetImage(image);
  EXPECT_EQ(Known(fresh, 2), std::string(80, '1'));
}

}  // namespace
}  // namespace platform
