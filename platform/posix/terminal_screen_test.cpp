#include "platform/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/cell_model.h"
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

TEST(SgrOf, NormalColoursAreTheTerminalsOwn) {
  struct Case {
    int attr;
    const char* sgr;
  } cases[] = {{0x07, "\x1b[0m"},       {0x0F, "\x1b[0;97m"},    {0x08, "\x1b[0;90m"},
               {0x1E, "\x1b[0;93;44m"}, {0x70, "\x1b[0;30;47m"}, {0x9F, "\x1b[0;97;44;5m"},
               {0x4C, "\x1b[0;91;41m"}, {0x02, "\x1b[0;32m"},    {0x87, "\x1b[0;5m"}};
  for (const Case& c : cases) EXPECT_EQ(SgrOf(static_cast<uint8_t>(c.attr)), c.sgr) << c.attr;
}

// What the terminal gets, with the sequences the screen itself sends (cursor moves,
// colours) taken out.
std::string WithoutOwnSequences(const std::string& out) {
  return std::regex_replace(out, std::regex("\x1b\\[[0-9;]*[Hm]"), "");
}

TEST(TerminalScreen, NoByteWrittenReachesTheTerminalAsAControl) {
  CellModel m(40, 12, 0x07);
  TerminalScreen screen(40, 12);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  m.Write(all);
  m.Write("\xC2\x9B" "1;31m \xE2\x80\xAE");
  std::string out;
  screen.Draw(m, out);
  const std::string text = WithoutOwnSequences(out);
  for (const char c : text) EXPECT_FALSE(static_cast<uint8_t>(c) < 0x20 || c == 0x7F) << int(static_cast<uint8_t>(c));
  EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xAE"), std::string::npos);
}

TEST(TerminalScreen, DrawsOnlyWhatChanged) {
  CellModel m(20, 5, 0x07);
  TerminalScreen screen(20, 5);
  std::string out;
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[1;1H");  // blanks are taken to be there: only the cursor
  m.Write("Hello");
  out.clear();
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[0mHello");
  out.clear();
  screen.Draw(m, out);
  EXPECT_EQ(out, "");
  m.MoveCursor(2, 1);
  m.set_attr(0x1F);
  m.Write("a");
  m.MoveCursor(1, 3);
  out.clear();
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[1;2H\x1b[0;97;44ma\x1b[3;1H");
}

TEST(TerminalScreen, AWideGlyphCutByAChangeIsDrawnWhole) {
  CellModel m(10, 2, 0x07);
  TerminalScreen screen(10, 2);
  std::string out;
  m.Write("ab\xE6\x97\xA5");  // 日 in columns 3-4, a blank in 5
  screen.Draw(m, out);
  // The blank that fills the character's third cell is drawn too: the write put a byte
  // there, over whatever the terminal showed.
  EXPECT_EQ(WithoutOwnSequences(out), "ab日 ");
  m.MoveCursor(4, 1);
  m.Write("x");  // the character is bytes now
  out.clear();
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[1;3Hµx\xC3\x91\x1b[1;5H");  // µ x Ñ (230 x 165) from column 3
}

TEST(TerminalScreen, AScrollIsTheTerminalsOwnAndNothingIsDrawnTwice) {
  CellModel m(10, 3, 0x07);
  TerminalScreen screen(10, 3);
  std::string out;
  m.set_before_scroll([&] {
    screen.Draw(m, out);
    screen.ScrollUp(out);
  });
  m.Write("one\r\ntwo\r\nsix\r\nten");
  screen.Draw(m, out);
  EXPECT_EQ(out,
            "\x1b[1;1H\x1b[0mone\x1b[2;1Htwo\x1b[3;1Hsix\x1b[3;1H\r\n"  // "one" goes to the history
            "ten");
}

// What the terminal showed before the start is not known: a cell the program writes is
// drawn even when the model held the same blank, and a cell it never writes is left.
TEST(TerminalScreen, AWrittenCellIsDrawnOverWhatTheTerminalShowedBefore) {
  CellModel m(10, 3, 0x07);
  TerminalScreen screen(10, 3);
  std::string out;
  m.MoveCursor(3, 2);
  m.Write("  x");
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[2;3H\x1b[0m  x");
  out.clear();
  m.MoveCursor(3, 2);
  m.Write("  ");  // the same blanks again: the terminal shows them now
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[2;5H");
  out.clear();
  m.SetImage(ScreenImage{});  // a whole blank screen, as a program clears it
  screen.Draw(m, out);
  EXPECT_EQ(WithoutOwnSequences(out), std::string(30, ' '));  // every cell of the screen
}

TEST(TerminalScreen, AfterAssumeNothingIsDrawnOverWhatTheTerminalShows) {
  CellModel m(10, 3, 0x07);
  TerminalScreen screen(10, 3);
  std::string out;
  m.Write("ours");
  screen.Draw(m, out);
  m.Fill(Cell{' ', 0x07});  // another program wrote meanwhile
  screen.Assume(m);
  out.clear();
  m.MoveCursor(1, 2);
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[2;1H");
}

}  // namespace
}  // namespace platform
