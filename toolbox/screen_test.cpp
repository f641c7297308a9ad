#include "toolbox/screen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "toolbox/console_fixture_test.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

using platform::Cell;
using testing_console::VirtualConsoleTest;
using Tone = platform::VirtualConsole::ToneEvent;

// The frame glyphs as their code page 437 bytes, so that expected screens can be
// written as pictures.
std::string Cp437(const std::string& picture) {
  static const std::map<std::string, char> kGlyphs = {
      {"┌", '\xDA'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"│", '\xB3'}, {"└", '\xC0'}, {"┘", '\xD9'},
      {"╒", '\xD5'}, {"═", '\xCD'}, {"╕", '\xB8'}, {"╘", '\xD4'}, {"╛", '\xBE'},
      {"╓", '\xD6'}, {"╖", '\xB7'}, {"║", '\xBA'}, {"╙", '\xD3'}, {"╜", '\xBD'}};
  std::string bytes;
  for (std::size_t i = 0; i < picture.size();) {
    if (static_cast<unsigned char>(picture[i]) < 0x80) {
      bytes += picture[i++];
      continue;
    }
    const std::string glyph = picture.substr(i, 3);  // every glyph above is three bytes
    EXPECT_TRUE(kGlyphs.count(glyph)) << "no glyph for " << glyph;
    bytes += kGlyphs.count(glyph) ? kGlyphs.at(glyph) : '?';
    i += 3;
  }
  return bytes;
}

// Rows `top` to `top + rows.size() - 1` of the screen, trailing blanks removed.
std::vector<std::string> Rows(const platform::VirtualConsole& console, int top, std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < count; ++i) rows.push_back(console.model().RowText(top + static_cast<int>(i)));
  return rows;
}

std::vector<std::string> Cp437Rows(const std::vector<std::string>& pictures) {
  std::vector<std::string> rows;
  for (const std::string& picture : pictures) rows.push_back(Cp437(picture));
  return rows;
}

bool ScreenIsBlank(const platform::VirtualConsole& console) {
  for (int row = 1; row <= console.model().rows(); ++row)
    if (!console.model().RowText(row).empty()) return false;
  return true;
}

class ScreenTest : public VirtualConsoleTest {};

TEST_F(ScreenTest, WriteAtMovesWithinTheWindowAndWritesNoLineEnd) {
  struct Case {
    const char* name;
    int window[4];  // left, top, right, bottom on the screen
    uint8_t column, row;
    const char* text;
    int screen_column, screen_row;  // where the text lands
    int cursor_column, cursor_row;   // afterwards, relative to the window
  } cases[] = {
      {"whole screen", {1, 1, 80, 25}, 3, 2, "abc", 3, 2, 6, 2},
      {"narrowed window", {11, 6, 40, 15}, 3, 2, "abc", 13, 7, 6, 2},
      {"last column wraps", {1, 1, 80, 25}, 79, 1, "xyz", 79, 1, 2, 2},
      // Outside the window the cursor stays put (here at the window's top left).
      {"column 0", {1, 1, 80, 25}, 0, 5, "abc", 1, 1, 4, 1},
      {"beyond the window", {11, 6, 40, 15}, 31, 1, "abc", 11, 6, 4, 1},
      {"row beyond the window", {11, 6, 40, 15}, 1, 11, "abc", 11, 6, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console_.WriteImage(platform::ScreenImage{});
    console_.SetWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
    console_.ClearOutput();
    WriteAt(c.column, c.row, c.text);
    EXPECT_EQ(console_.output(), c.text);
    const std::string text = c.text;
    for (std::size_t i = 0; i < text.size() && c.screen_column + static_cast<int>(i) <= 80; ++i)
      EXPECT_EQ(console_.model().At(c.screen_column + static_cast<int>(i), c.screen_row).ch,
                static_cast<uint8_t>(text[i]))
          << i;
    EXPECT_EQ(console_.CursorColumn(), c.cursor_column);
    EXPECT_EQ(console_.CursorRow(), c.cursor_row);
  }
}

TEST_F(ScreenTest, WriteAtKeepsAWholeTextOf255) {
  const std::string text(255, 'q');
  WriteAt(1, 1, text);
  EXPECT_EQ(console_.output(), text);
}

TEST_F(ScreenTest, WriteRepeatWritesTheCountInTheCurrentAttribute) {
  for (const int count : {0, 1, 80, 255}) {
    SCOPED_TRACE(count);
    console_.ClearOutput();
    console_.SetAttribute(0x1E);
    console_.MoveCursor(1, 1);
    WriteRepeat('*', static_cast<uint8_t>(count));
    EXPECT_EQ(console_.output(), std::string(count, '*'));
  }
  EXPECT_EQ(console_.model().At(1, 1), (Cell{'*', 0x1E}));
  EXPECT_EQ(console_.model().RowText(4), std::string(255 - 240, '*'));  // the 255 wrapped to row 4
}

using FrameRoutine = std::function<void(int, int, int, int)>;

struct FrameCase {
  const char* name;
  FrameRoutine draw;
  int x1, y1, x2, y2;
  std::vector<std::string> rows;  // screen rows from 1 on, as pictures; none: nothing drawn
};

const FrameRoutine kSingle = [](int x1, int y1, int x2, int y2) {
  FrameSingle(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2));
};
const FrameRoutine kDoubleHorizontal = [](int x1, int y1, int x2, int y2) {
  FrameDoubleHorizontal(static_cast<uint8_t>(x1), static_cast<uint8_t>(y1), static_cast<uint8_t>(x2),
                        static_cast<uint8_t>(y2));
};
const FrameRoutine kDoubleVertical = [](int x1, int y1, int x2, int y2) {
  FrameDoubleVertical(static_cast<uint8_t>(x1), static_cast<uint8_t>(y1), static_cast<uint8_t>(x2),
                      static_cast<uint8_t>(y2));
};
const FrameRoutine kShaded = [](int x1, int y1, int x2, int y2) {
  FrameShaded(static_cast<uint8_t>(x1), static_cast<uint8_t>(y1), static_cast<uint8_t>(x2), static_cast<uint8_t>(y2));
};

TEST_F(ScreenTest, FramesDrawTheirGlyphsOnTheirCorners) {
  const FrameCase cases[] = {
      {"single 3x3", kSingle, 1, 1, 3, 3, {"┌─┐", "│ │", "└─┘"}},
      {"single wide", kSingle, 2, 1, 7, 4, {" ┌────┐", " │    │", " │    │", " └────┘"}},
      {"double horizontal", kDoubleHorizontal, 1, 1, 4, 3, {"╒══╕", "│  │", "╘══╛"}},
      {"double vertical", kDoubleVertical, 1, 1, 4, 3, {"╓──╖", "║  ║", "╙──╜"}},
      {"shaded", kShaded, 1, 1, 4, 3, {"┌──┐", "│  │", "└──┘"}},
      {"x2 = x1 + 1: no edge", kSingle, 2, 1, 3, 3, {" ┌┐", " ││", " └┘"}},
      {"x1 = x2: the right-hand glyphs", kSingle, 2, 1, 2, 3, {" ┐", " │", " ┘"}},
      {"x1 = x2, double vertical", kDoubleVertical, 2, 1, 2, 3, {" ╖", " ║", " ╜"}},
      {"y2 = y1 + 1: no side rows", kSingle, 1, 1, 4, 2, {"┌──┐", "└──┘"}},
      {"y2 = y1 + 1, double horizontal", kDoubleHorizontal, 1, 1, 4, 2, {"╒══╕", "╘══╛"}},
      {"y2 = y1", kSingle, 1, 1, 4, 1, {}},
      {"y2 = y1, shaded", kShaded, 1, 2, 4, 2, {}},
      {"y2 < y1", kDoubleVertical, 1, 3, 4, 1, {}},
      {"x1 > x2", kDoubleHorizontal, 5, 1, 4, 3, {}},
      // Signed: -1 is left of 5. As bytes the other styles would read 255 there.
      {"single, x2 = -1", kSingle, 5, 1, -1, 3, {}},
      {"single, y2 = -1", kSingle, 1, 5, 3, -1, {}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    console_.WriteImage(platform::ScreenImage{});
    console_.MoveCursor(1, 1);
    c.draw(c.x1, c.y1, c.x2, c.y2);
    if (c.rows.empty()) {
      EXPECT_TRUE(ScreenIsBlank(console_));
      EXPECT_EQ(console_.output(), "");
    } else {
      EXPECT_EQ(Rows(console_, 1, c.rows.size() + 1), [&] {
        std::vector<std::string> rows = Cp437Rows(c.rows);
        rows.push_back("");  // nothing below the frame
        return rows;
      }());
    }
    console_.ClearOutput();
  }
}

TEST_F(ScreenTest, FramesDrawCornerEdgeCornerThenTheSidesThenTheBottom) {
  FrameDoubleHorizontal(1, 1, 4, 4);
  EXPECT_EQ(console_.output(), Cp437("╒══╕││││╘══╛"));
  console_.ClearOutput();
  // Light and dark parts of the shaded frame go in two runs, then the sides in pairs.
  FrameShaded(1, 1, 4, 4);
  EXPECT_EQ(console_.output(), Cp437("┌──└┐──┘││││"));
}

TEST_F(ScreenTest, FramesFollowTheWindowAndOutsideItTheCursorStays) {
  console_.SetWindow(11, 6, 40, 15);
  FrameSingle(1, 1, 3, 3);
  EXPECT_EQ(Rows(console_, 6, 3), Cp437Rows({"          ┌─┐", "          │ │", "          └─┘"}));

  // A left column of -1 lies outside the window: those moves do nothing, and the
  // corner goes where the cursor stood.
  console_.SetWindow(1, 1, 80, 25);
  console_.WriteImage(platform::ScreenImage{});
  console_.MoveCursor(1, 1);
  FrameSingle(-1, 2, 2, 3);
  // ┌ at the cursor (1,1), the edge "──" after it, ┐ at (2,2), then └ at the cursor
  // (3,2), the edge after it and ┘ at (2,3).
  EXPECT_EQ(Rows(console_, 1, 3), Cp437Rows({"┌──", " ┐└──", " ┘"}));
}

TEST_F(ScreenTest, FrameShadedLightsTopAndLeftAndPutsTheAttributeBack) {
  for (const uint8_t before : {uint8_t{0x70}, uint8_t{0xF4}, uint8_t{0x07}}) {
    SCOPED_TRACE(int(before));
    console_.SetAttribute(before);
    FrameShaded(1, 1, 4, 4);
    EXPECT_EQ(console_.Attribute(), before);
    const uint8_t light = (before & 0x70) | 9, dark = before & 0x70;  // background kept, blink off
    const std::vector<std::string> expected = {"LLLD", "L  D", "L  D", "LDDD"};
    for (int row = 1; row <= 4; ++row) {
      for (int col = 1; col <= 4; ++col) {
        const char kind = expected[row - 1][col - 1];
        if (kind == ' ') continue;
        EXPECT_EQ(console_.model().At(col, row).attr, kind == 'L' ? light : dark) << col << "," << row;
      }
    }
  }
  // A frame that is not drawn touches no attribute either.
  const std::size_t changes = console_.attributes_set().size();
  FrameShaded(1, 3, 4, 3);
  EXPECT_EQ(console_.attributes_set().size(), changes);
}

TEST_F(ScreenTest, FramesUseTheCurrentAttribute) {
  console_.SetAttribute(0x1F);
  FrameDoubleVertical(1, 1, 3, 3);
  for (const auto& [col, row] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {3, 3}})
    EXPECT_EQ(console_.model().At(col, row).attr, 0x1F);
}

const std::vector<Tone> kBeep = {{'S', 440}, {'W', 50}, {'N', 0}};

std::vector<Tone> Beeps(int times) {
  std::vector<Tone> tones;
  for (int i = 0; i < times; ++i) tones.insert(tones.end(), kBeep.begin(), kBeep.end());
  return tones;
}

TEST(AskYesNoTest, TakesJYEnterAndSpaceForYesNAndEscapeForNo) {
  struct Case {
    std::string keys;
    char answer;
    std::string output;  // everything written, in order
    std::vector<Tone> tones;
    bool keys_left;
  } cases[] = {
      {"j", 'J', "J/N [ ]J", {}, false},
      {"J", 'J', "J/N [ ]J", {}, false},
      {"y", 'J', "J/N [ ]J", {}, false},
      {"Y", 'J', "J/N [ ]J", {}, false},
      {"\r", 'J', "J/N [ ]J", {}, false},
      {" ", 'J', "J/N [ ]J", {}, false},
      {"n", 'N', "J/N [ ]N", {}, false},
      {"\x1b", 'N', "J/N [ ]N", {}, false},
      {"jn", 'J', "J/N [ ]J", {}, true},  // one key a prompt
      // A wrong key: its echo, the beep, and the prompt drawn afresh.
      {"xn", 'N', "J/N [ ]XJ/N [ ]N", Beeps(1), false},
      {"\x81j", 'J', "J/N [ ]\x9aJ/N [ ]J", Beeps(1), false},  // ü is upper-cased for its echo
      // A special key is two keys, 0 and its code (F1: 59, ';').
      {std::string("\0;y", 3), 'J', std::string("J/N [ ]\0J/N [ ];J/N [ ]J", 24), Beeps(2), false},
      // The end of input answers no instead of asking forever.
      {"", 'N', "J/N [ ]N", {}, false},
      {"q", 'N', "J/N [ ]QJ/N [ ]N", Beeps(1), false},
      // Ctrl+Z typed is a wrong key, not the end of input.
      {"\x1an", 'N', "J/N [ ]\x1aJ/N [ ]N", Beeps(1), false},
      {"\x1a\r", 'J', "J/N [ ]\x1aJ/N [ ]J", Beeps(1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    testing_console::ScopedVirtualConsole scoped;
    platform::VirtualConsole& console = *scoped;
    console.MoveCursor(10, 5);
    console.QueueKeys(c.keys);
    EXPECT_EQ(AskYesNo(), c.answer);
    EXPECT_EQ(console.output(), c.output);
    EXPECT_EQ(console.tones(), c.tones);
    EXPECT_EQ(console.model().RowText(5), std::string(9, ' ') + "J/N [" + c.answer + "]");
    EXPECT_EQ(console.CursorColumn(), 16);  // just behind the letter
    EXPECT_EQ(console.CursorRow(), 5);
    EXPECT_EQ(console.KeyAvailable(), c.keys_left);
  }
}

TEST_F(ScreenTest, AskYesNoWritesInTheCurrentAttributeInsideTheWindow) {
  console_.SetWindow(21, 11, 60, 20);
  console_.MoveCursor(3, 2);
  console_.SetAttribute(0x4F);
  console_.QueueKeys("n");
  EXPECT_EQ(AskYesNo(), 'N');
  EXPECT_EQ(console_.model().RowText(12), std::string(22, ' ') + "J/N [N]");
  EXPECT_EQ(console_.model().At(23, 12), (Cell{'J', 0x4F}));
}

// A console whose input has ended but still says a key is there, as a pipe or a file
// at its end does to poll(): every read gives the end mark 26.
class EndedInputTest : public VirtualConsoleTest {
 protected:
  EndedInputTest() { console_.EndInput(); }
};

TEST_F(ScreenTest, FlushKeysDropsEveryWaitingKey) {
  for (const char* keys : {"", "a", "abc\r\x1b", "x\x1ay"}) {
    console_.QueueKeys(keys);
    FlushKeys();
    EXPECT_FALSE(console_.KeyAvailable()) << keys;
  }
  EXPECT_EQ(console_.keys_read(), 9);
  EXPECT_EQ(console_.output(), "");
}

TEST_F(ScreenTest, WaitKeyGivesTheLastKeyTypedAhead) {
  struct Case {
    std::string keys;
    char key;
  } cases[] = {
      {"abc", 'c'},
      {"a", 'a'},
      {std::string("\0;", 2), ';'},          // F1: its code, not the 0 before it
      {std::string("x\0H", 3), 'H'},         // cursor up after a letter
      {"", 26},                              // the end of input
      {"a\x1a" "b", 'b'},                     // Ctrl+Z typed ahead is a key like others
      {"a\x1a", 26},
  };
  for (const Case& c : cases) {
    console_.QueueKeys(c.keys);
    EXPECT_EQ(WaitKey(), c.key) << testing::PrintToString(c.keys);
    EXPECT_FALSE(console_.KeyAvailable());
  }
  EXPECT_EQ(console_.output(), "");
}

TEST_F(EndedInputTest, DrainsStopAtTheEndOfInput) {
  console_.QueueKeys("ab");
  FlushKeys();
  EXPECT_EQ(console_.keys_read(), 2);
  EXPECT_EQ(WaitKey(), 26);
  console_.QueueKeys("cd");
  EXPECT_EQ(WaitKey(), 'd');  // the last key before the end, not the end
  console_.QueueKeys("x");
  EXPECT_EQ(AskYesNo(), 'N');
}

TEST(ScreenStateTest, IsLaidOutFieldByFieldWithoutPadding) {
  EXPECT_EQ(sizeof(ScreenState), 4007u);
  EXPECT_EQ(offsetof(ScreenState, Attr), 0u);
  EXPECT_EQ(offsetof(ScreenState, CursorX), 1u);
  EXPECT_EQ(offsetof(ScreenState, CursorY), 2u);
  EXPECT_EQ(offsetof(ScreenState, WindowMin), 3u);
  EXPECT_EQ(offsetof(ScreenState, WindowMax), 5u);
  EXPECT_EQ(offsetof(ScreenState, Image), 7u);
}

TEST_F(ScreenTest, SaveScreenReadsWithoutChangingAnything) {
  console_.SetWindow(5, 3, 60, 20);
  console_.SetAttribute(0x1E);
  WriteAt(1, 1, "Hi");
  console_.MoveCursor(7, 4);
  console_.ClearOutput();
  const std::size_t attribute_changes = console_.attributes_set().size();
  const platform::ScreenImage image = console_.ReadImage();

  ScreenState state{};
  SaveScreen(state);
  EXPECT_EQ(state.Attr, 0x1E);
  EXPECT_EQ(state.CursorX, 7);
  EXPECT_EQ(state.CursorY, 4);
  // Read by value: a packed field takes no reference.
  EXPECT_EQ(static_cast<int>(state.WindowMin), 0x0204);  // row 3, column 5, each less one
  EXPECT_EQ(static_cast<int>(state.WindowMax), 0x133B);  // row 20, column 60
  // "Hi" at screen (5,3): cell (3-1)*80 + 5-1 = 164.
  EXPECT_EQ(state.Image[2 * 164], 'H');
  EXPECT_EQ(state.Image[2 * 164 + 1], 0x1E);
  EXPECT_EQ(state.Image[2 * 165], 'i');
  EXPECT_EQ(state.Image[0], ' ');
  EXPECT_EQ(state.Image[1], 0x07);

  EXPECT_EQ(console_.output(), "");
  EXPECT_EQ(console_.attributes_set().size(), attribute_changes);
  EXPECT_EQ(console_.ReadImage(), image);
  EXPECT_EQ(console_.CursorColumn(), 7);
  EXPECT_EQ(console_.CursorRow(), 4);
}

TEST_F(ScreenTest, RestoreScreenGivesBackColoursWindowCursorAndContents) {
  console_.SetAttribute(0x5A);
  FrameSingle(2, 2, 30, 10);
  console_.SetWindow(3, 3, 29, 9);
  WriteAt(2, 2, "inside");
  console_.MoveCursor(9, 5);
  ScreenState state{};
  SaveScreen(state);
  const platform::ScreenImage image = console_.ReadImage();

  // Everything changed afterwards.
  console_.SetWindow(1, 1, 80, 25);
  console_.SetAttribute(0x07);
  FrameDoubleHorizontal(1, 1, 70, 20);
  WriteAt(5, 5, "overwritten");
  console_.MoveCursor(40, 22);
  ASSERT_NE(console_.ReadImage(), image);

  RestoreScreen(state);
  EXPECT_EQ(console_.ReadImage(), image);
  EXPECT_EQ(console_.Attribute(), 0x5A);
  int left, top, right, bottom;
  console_.Window(left, top, right, bottom);
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{3, 3, 29, 9}));
  // The cursor relative to the restored window, not to the whole screen.
  EXPECT_EQ(console_.CursorColumn(), 9);
  EXPECT_EQ(console_.CursorRow(), 5);
  // What is written next goes where it went before, in the saved colours.
  console_.Write("!");
  EXPECT_EQ(console_.model().At(11, 7), (Cell{'!', 0x5A}));
}

TEST_F(ScreenTest, UsePlainOutputReturnsWhenStandardOutputIsOpen) {
  platform::RaiseIoError(103);  // an old error is cleared, not reported
  UsePlainOutput();
  EXPECT_EQ(LastIoError(), 0);
  EXPECT_EQ(console_.output(), "");
}

TEST(VideoCardTest, NeitherVgaNorEga) {
  EXPECT_FALSE(IsVgaCard());
  EXPECT_FALSE(IsEgaCard());
}

TEST(IdentLineTest, NamesProductVersionDateAndMaker) {
  const std::string line = IdentLine().str();
  EXPECT_EQ(line.rfind("VANTORIS Ver 1.0 \xFE ", 0), 0u) << line;
  EXPECT_NE(line.find("22.03.1990"), std::string::npos);
  EXPECT_NE(line.find("Sonvia team"), std::string::npos);
  EXPECT_LE(line.size(), 78u);  // one line of an 80-column screen with room to frame it
}

bool IsLineDrawing(uint8_t c) { return c >= 179 && c <= 218; }

TEST_F(ScreenTest, ShowLogoDrawsSixLinesOfTwentyTwo) {
  console_.SetAttribute(0x0B);
  ShowLogo(3, 2);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    for (int col = 3; col < 3 + 22; ++col) EXPECT_EQ(console_.model().At(col, 2 + i).attr, 0x0B) << col;
    EXPECT_EQ(console_.model().At(3 + 22, 2 + i).attr, 0x07);  // nothing beyond 22
  }
  const std::vector<std::string> rows = Rows(console_, 2, 6);
  EXPECT_EQ(rows[5], "     Software presents:");
  EXPECT_EQ(rows[0].substr(rows[0].size() - 2), "TM");
  EXPECT_EQ(rows[0].size(), 2u + 22u);
  for (int i = 0; i < 5; ++i) {
    int drawing = 0;
    for (std::size_t col = 2; col < rows[i].size(); ++col) {
      const auto c = static_cast<uint8_t>(rows[i][col]);
      if (i == 0 && col >= rows[i].size() - 2) continue;  // the TM
      EXPECT_TRUE(c == ' ' || IsLineDrawing(c)) << "line " << i << " column " << col << ": " << int(c);
      drawing += IsLineDrawing(c);
    }
    EXPECT_GE(drawing, 8) << "line " << i;
  }
}

TEST_F(ScreenTest, ShowLogoDrawsUpToColumn62AndRow19) {
  struct Case {
    int column, row;
    bool drawn;
  } cases[] = {{62, 19, true}, {1, 1, true}, {63, 19, false}, {62, 20, false}, {255, 255, false}, {0, 19, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
    console_.WriteImage(platform::ScreenImage{});
    console_.MoveCursor(1, 1);
    console_.ClearOutput();
    ShowLogo(static_cast<uint8_t>(c.column), static_cast<uint8_t>(c.row));
    if (!c.drawn) {
      EXPECT_EQ(console_.output(), "");
      continue;
    }
    EXPECT_EQ(console_.output().size(), 6u * 22u);
    if (c.column >= 1) {
      EXPECT_EQ(console_.model().At(c.column, c.row).ch, 0xDA);
    }
  }
}

// What the toolbox draws is glyphs, whatever cells meet: corners side by side (218 191
// is the UTF-8 of a letter), the logo, a repeated byte, the prompt's echo.
TEST_F(ScreenTest, WhatTheToolboxDrawsNeverShowsAsALetter) {
  FrameSingle(1, 1, 2, 3);
  FrameDoubleHorizontal(3, 1, 4, 3);
  FrameDoubleVertical(5, 1, 6, 3);
  FrameShaded(7, 1, 8, 3);
  ShowLogo(10, 1);
  for (int b = 128; b < 256; ++b) {
    WriteAt(static_cast<uint8_t>(1 + (b - 128) % 32 * 2), static_cast<uint8_t>(8 + (b - 128) / 32), "");
    WriteRepeat(static_cast<char>(b), 2);
  }
  console_.MoveCursor(1, 14);
  console_.QueueKeys("\xC3\xBCn");
  AskYesNo();
  for (int row = 1; row <= 25; ++row)
    for (int col = 0; col < 80; ++col)
      EXPECT_EQ(console_.model().RowCharacters(row)[col], 0) << "column " << col + 1 << ", row " << row;
}

}  // namespace
}  // namespace toolbox
