// How cells show on a screen: the glyph of every byte, the width of characters, and a
// row of cells character by character.
#include "platform/console/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/utf8.h"

namespace platform {
namespace {

TEST(Cp437Glyph, TheBytesAGlyphIsForDrawnAsDosShowsThem) {
  struct Case {
    int byte;
    const char* glyph;
  } cases[] = {{0, " "},   {1, "☺"},   {9, "○"},   {27, "←"},  {31, "▼"},  {32, " "},  {'A', "A"},
               {127, "⌂"}, {129, "ü"}, {179, "│"}, {196, "─"}, {191, "┐"}, {218, "┌"}, {186, "║"},
               {205, "═"}, {225, "ß"}, {254, "■"}, {255, "\u00A0"}};
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(c.byte)), c.glyph) << c.byte;
}

// No byte can drive the terminal: each glyph is one printable character one column wide.
TEST(Cp437Glyph, EveryGlyphIsOnePrintableCharacterOfOneColumn) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(b));
    ASSERT_FALSE(glyph.empty()) << b;
    if (glyph.size() == 1) {
      EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] < 0x7F) << b;
      continue;
    }
    EXPECT_EQ(Utf8SequenceAt(glyph, 0), glyph.size()) << b;
    std::vector<Cell> cells;
    for (const char c : glyph) cells.push_back(Cell{static_cast<uint8_t>(c), 0x07});
    const std::vector<uint8_t> whole{static_cast<uint8_t>(glyph.size()), 0, 0, 0};
    std::vector<ShownCell> shown;
    ShowRow(cells.data(), whole.data(), static_cast<int>(cells.size()), shown);
    EXPECT_EQ(shown[0].glyph(), glyph) << b;
    EXPECT_EQ(shown[0].width, 1) << b;
  }
}

TEST(TerminalWidth, ControlsCombiningMarksAndFormatCharactersAreNotDrawn) {
  struct Case {
    char32_t code;
    int width;
  } cases[] = {{U'A', 1},      {0xE9, 1},    {0x416, 1},     {0x2500, 1},  {0x85, 0},     {0x9B, 0},
               {0x301, 0},     {0x200B, 0},  {0x202E, 0},    {0x2066, 0},  {0xFEFF, 0},   {0xFFFF, 0},
               {0x1FFFE, 0},   {0x65E5, 2},  {0xAC00, 2},    {0xFF21, 2},  {0x1F600, 2},  {0x20000, 2}};
  for (const Case& c : cases) EXPECT_EQ(TerminalWidth(c.code), c.width) << std::hex << static_cast<unsigned>(c.code);
}

// The glyphs of row 1 after `bytes` were written in one piece.
std::vector<std::string> Shown(std::string_view bytes, int columns = 10) {
  CellModel m(columns, 2, 0x07);
  m.Write(bytes);
  std::vector<ShownCell> shown;
  ShowRow(m.RowCells(1), m.RowCharacters(1), columns, shown);
  std::vector<std::string> glyphs;
  for (const ShownCell& s : shown) glyphs.emplace_back(s.glyph());
  while (!glyphs.empty() && glyphs.back() == " ") glyphs.pop_back();
  return glyphs;
}

TEST(ShowRow, EachCellKeepsItsColumn) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    V glyphs;
  } cases[] = {
      {"UTF-8 shows as itself, then a blank for its second cell", "R\xC3\xB3s", {"R", "ó", " ", "s"}},
      {"a wide character covers two columns", "\xE6\x97\xA5!", {"日", "", " ", "!"}},
      {"a stray byte beside a name is code page 437", "\xFF\xC3\xB3", {"\u00A0", "ó"}},
      {"line art", "\xDA\xC4\xBF", {"┌", "─", "┐"}},
      {"a control in UTF-8 (CSI) is bytes", "\xC2\x9B", {"┬", "¢"}},
      {"a direction override is bytes", "\xE2\x80\xAE", {"Γ", "Ç", "«"}},
      {"a combining mark is bytes", "e\xCC\x81", {"e", "╠", "ü"}},
      {"ESC and NUL", std::string("\x1b[\0x", 4), {"←", "[", " ", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.bytes), c.glyphs) << c.name;
}


// The way back from a glyph to its byte is the table read backwards: every byte's
// glyph gives the byte again (NUL, which shows as a blank, gives the blank), and a
// character that is no glyph gives none.
TEST(Cp437ByteOf, EveryGlyphGivesItsByteBack) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view glyph = Cp437Glyph(static_cast<uint8_t>(b));
    const char32_t code = glyph.size() == 1 ? static_cast<uint8_t>(glyph[0]) : Utf8CodePoint(glyph, 0, glyph.size());
    EXPECT_EQ(Cp437ByteOf(code), b == 0 ? 32 : b) << b;
  }
  for (const char32_t code : {char32_t{0}, char32_t{0x7F}, char32_t{0x416}, char32_t{0x65E5}, char32_t{0xF8}, char32_t{0x20AC}})
    EXPECT_EQ(Cp437ByteOf(code), -1) << std::hex << static_cast<unsigned>(code);
}

TEST(ConsoleCellWidth, AConsoleCellHoldsNoCharacterBeyondU_FFFF) {
  EXPECT_EQ(ConsoleCellWidth(U'A'), 1);
  EXPECT_EQ(ConsoleCellWidth(0xF3), 1);
  EXPECT_EQ(ConsoleCellWidth(0x65E5), 2);
  EXPECT_EQ(ConsoleCellWidth(0x301), 0);
  EXPECT_EQ(ConsoleCellWidth(0x1F600), 0);
  // In a row, such a character is its bytes' glyphs.
  CellModel m(10, 1, 0x07);
  m.Write("\xF0\x9F\x98\x80");
  std::vector<ShownCell> shown;
  ShowRow(m.RowCells(1), m.RowCharacters(1), 10, shown, ConsoleCellWidth);
  EXPECT_EQ(shown[0].glyph(), "≡");
  EXPECT_EQ(shown[1].glyph(), "ƒ");
}

}  // namespace
}  // namespace platform
