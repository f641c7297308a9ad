#include "platform/console/posix/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/utf8.h"

namespace platform {
namespace {

TEST(SgrOf, NormalColoursAreTheTerminalsOwn) {
  struct Case {
    int attr;
    const char* sgr;
  } cases[] = {{0x07, "\x1b[0m"},       {0x0F, "\x1b[0;97m"},    {0x08, "\x1b[0;90m"},
               {0x1E, "\x1b[0;93;44m"}, {0x70, "\x1b[0;30;47m"}, {0x9F, "\x1b[0;97;44;5m"},
               {0x4C, "\x1b[0;91;41m"}, {0x02, "\x1b[0;32m"},    {0x87, "\x1b[0;5m"}};
  for (const Case& c : cases) EXPECT_EQ(SgrOf(static_cast<uint8_t>(c.attr)), c.sgr) << c.attr;
}

// What the terminal gets, with the sequences the screen itself sends (cursor moves and
// colours: ESC [, digits and ";", then H or m) taken out. By hand, not by <regex>,
// whose inlined code GCC 12 warns about under the sanitizers.
std::string WithoutOwnSequences(const std::string& out) {
  std::string kept;
  for (std::size_t i = 0; i < out.size();) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = i + 2;
      while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
      if (end < out.size() && (out[end] == 'H' || out[end] == 'm')) {
        i = end + 1;
        continue;
      }
    }
    kept += out[i++];
  }
  return kept;
}

// A model as a terminal's starts: what the terminal shows is not known.
CellModel TerminalModel(int columns, int rows) { return CellModel(columns, rows, 0x07, false); }

TEST(TerminalScreen, NoByteWrittenReachesTheTerminalAsAControl) {
  CellModel m = TerminalModel(40, 12);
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
  CellModel m = TerminalModel(20, 5);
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
  CellModel m = TerminalModel(10, 2);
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
  CellModel m = TerminalModel(10, 3);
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
// A model that knows its cells (a clear) has them all drawn.
TEST(TerminalScreen, AWrittenCellIsDrawnOverWhatTheTerminalShowedBefore) {
  CellModel m = TerminalModel(10, 3);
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
  m.Clear();  // a whole blank screen, as a program clears it
  screen.Draw(m, out);
  EXPECT_EQ(WithoutOwnSequences(out), std::string(30, ' '));  // every cell of the screen
}

TEST(TerminalScreen, AfterAssumeNothingIsDrawnOverWhatTheTerminalShows) {
  CellModel m = TerminalModel(10, 3);
  TerminalScreen screen(10, 3);
  std::string out;
  m.Write("ours");
  screen.Draw(m, out);
  m.Forget();  // another program wrote meanwhile
  screen.Assume();
  out.clear();
  m.MoveCursor(1, 2);
  screen.Draw(m, out);
  EXPECT_EQ(out, "\x1b[2;1H");
}

}  // namespace
}  // namespace platform
