// The toolbox's prompts and screen saving on a real terminal (tmux), met as a user
// meets them: AskYesNo answered by keys, WaitKey after keys typed ahead, SaveScreen and
// RestoreScreen giving back the pane as it was (glyphs, colours, cursor) with its
// window, and the terminal in its normal mode once the program has ended.
// tests/e2e/programs/screen_probe.cpp is the program on the screen. Every wait is on
// a condition, never a fixed time.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::NormalMode;
using testing_support::PaneCell;
using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using testing_support::ShellQuoted;
using testing_support::SttyInto;
using testing_support::TmuxSession;
using testing_support::WaitUntil;

using Cursor = std::pair<int, int>;  // 0-based column and row of the pane

class ScreenOnATerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The shell command of a pane: the probe with `args` in `dir` once `dir`/go exists
  // (at once when `wait_for_go` is false), then the terminal's settings into
  // `dir`/stty, then a long sleep so the screen stays to be read.
  static std::string ProbeCommand(const ScopedTempDir& dir, const std::string& args, bool wait_for_go = false) {
    const std::string wait = wait_for_go ? "while [ ! -f " + ShellQuoted(dir / "go") + " ]; do sleep 0.01; done; " : "";
    return wait + ShellQuoted(BuildProgram("screen_probe")) + " " + args + " " + ShellQuoted(dir.path()) + "; " +
           SttyInto(dir / "stty") + " sleep 60";
  }
  static bool WaitForFile(const std::string& path) {
    return WaitUntil([&] { return ReadFile(path).has_value(); });
  }
};

std::size_t Bells(const std::string& path) {
  const std::string recorded = ReadFile(path).value_or("");
  return static_cast<std::size_t>(std::count(recorded.begin(), recorded.end(), '\a'));
}

TEST_F(ScreenOnATerminalTest, AskYesNoTakesItsAnswerFromTheKeys) {
  // The prompt stands at column 9, row 4, after "Sure? "; its blank is column 14.
  const std::string asking = "  Sure? J/N [ ]";
  const Cursor on_the_blank{13, 3}, behind_the_letter{14, 3};
  struct Key {
    std::string name;  // as send-keys names it
    std::size_t bells;  // the tones it rings: one for each wrong key it gives
  };
  struct Case {
    std::vector<Key> keys;
    char answer;
  } cases[] = {
      {{{"j", 0}}, 'J'},
      {{{"y", 0}}, 'J'},
      {{{"Enter", 0}}, 'J'},
      {{{"Space", 0}}, 'J'},
      {{{"n", 0}}, 'N'},
      {{{"Escape", 0}}, 'N'},
      {{{"x", 1}, {"n", 0}}, 'N'},
      {{{"Up", 2}, {"n", 0}}, 'N'},  // 0 and 72: two wrong keys
      {{{"F1", 2}, {"x", 1}, {"Y", 0}}, 'J'},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const Key& k : c.keys) trace += k.name + " ";
    SCOPED_TRACE(trace);
    ScopedTempDir dir;
    TmuxSession tmux(ProbeCommand(dir, "ask", true), 40, 8);
    ASSERT_TRUE(tmux.ok());
    tmux.RecordOutput(dir / "recorded");
    testing_support::WriteFile(dir / "go", "");
    const auto asks = [&] {
      return WaitUntil([&] { return tmux.Rows().size() > 3 && tmux.Rows()[3] == asking && tmux.Cursor() == on_the_blank; });
    };
    ASSERT_TRUE(asks()) << tmux.Capture();
    std::size_t bells = 0;
    for (const Key& k : c.keys) {
      tmux.SendKeys({k.name});
      if (k.bells == 0) break;
      // Each wrong key rings the bell, and the prompt is drawn again with its blank.
      bells += k.bells;
      EXPECT_TRUE(WaitUntil([&] { return Bells(dir / "recorded") >= bells; })) << Bells(dir / "recorded");
      EXPECT_TRUE(asks()) << tmux.Capture();
      EXPECT_FALSE(ReadFile(dir / "answer").has_value());
    }
    ASSERT_TRUE(WaitForFile(dir / "stty"));
    // Left on the screen with the cursor behind the letter, after the program's end too.
    EXPECT_EQ(*ReadFile(dir / "answer"), std::string(1, c.answer) + " 15 4\n");
    EXPECT_EQ(tmux.Rows().at(3), std::string("  Sure? J/N [") + c.answer + "]");
    EXPECT_EQ(tmux.Cursor(), behind_the_letter);
    EXPECT_TRUE(WaitUntil([&] { return Bells(dir / "recorded") == bells; }));
    EXPECT_EQ(Bells(dir / "recorded"), bells);
    EXPECT_TRUE(NormalMode(*ReadFile(dir / "stty"))) << *ReadFile(dir / "stty");
  }
}

TEST_F(ScreenOnATerminalTest, WaitKeyGivesTheLastOfTheKeysTypedAheadAndLeavesNoneWaiting) {
  struct Case {
    std::vector<std::string> keys;  // typed before the program starts
    std::string echo;               // what the terminal's own echo shows of them
    int code;
  } cases[] = {
      {{"a", "b", "c"}, "abc", 'c'},
      {{"a", "F1"}, "a^[OP", 59},  // a special key: its code, not the 0 before it
      {{"F1", "x"}, "^[OPx", 'x'},
      {{"Escape"}, "^[", 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    ScopedTempDir dir;
    TmuxSession tmux(ProbeCommand(dir, "waitkey", true), 40, 8);
    ASSERT_TRUE(tmux.ok());
    tmux.SendKeys(c.keys);
    // Shown by the terminal's echo, the keys wait in its input for the program.
    ASSERT_TRUE(WaitUntil([&] { return tmux.Rows().size() > 0 && tmux.Rows()[0] == c.echo; })) << tmux.Capture();
    testing_support::WriteFile(dir / "go", "");
    ASSERT_TRUE(WaitForFile(dir / "stty"));
    EXPECT_EQ(*ReadFile(dir / "key"), std::to_string(c.code) + " 0\n");
    EXPECT_TRUE(NormalMode(*ReadFile(dir / "stty"))) << *ReadFile(dir / "stty");
  }
}

using Grid = std::vector<std::vector<PaneCell>>;

// The pane at one step of the probe: every cell with its glyph and colours, and the
// cursor.
struct Shot {
  Grid cells;
  Cursor cursor;
  bool operator==(const Shot&) const = default;
};

Shot ShotOf(TmuxSession& tmux, int columns, int rows) {
  return {testing_support::PaneGrid(tmux.CaptureColumns(), columns, rows), tmux.Cursor()};
}

// Where two shots part: the first cell that differs, or the cursors.
std::string Difference(const Shot& got, const Shot& expected) {
  for (std::size_t row = 0; row < got.cells.size() && row < expected.cells.size(); ++row)
    for (std::size_t col = 0; col < got.cells[row].size() && col < expected.cells[row].size(); ++col) {
      const PaneCell &g = got.cells[row][col], &e = expected.cells[row][col];
      if (g == e) continue;
      char attrs[32];
      std::snprintf(attrs, sizeof attrs, "%02X against %02X", g.attr, e.attr);
      return "row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) + ": '" + g.glyph +
             "' against '" + e.glyph + "', colours " + attrs;
    }
  return "cursor " + std::to_string(got.cursor.first) + "," + std::to_string(got.cursor.second) + " against " +
         std::to_string(expected.cursor.first) + "," + std::to_string(expected.cursor.second);
}

// The pane once the probe has drawn the step that writes `path`: the probe's cursor
// is in the file, and the terminal gets the cursor last, so the pane is whole once
// its cursor stands there.
Shot ShotOfStep(TmuxSession& tmux, const std::string& path, int columns, int rows) {
  if (!WaitUntil([&] { return ReadFile(path).has_value(); })) return {};
  Cursor cursor{-1, -1};
  std::istringstream(*ReadFile(path)) >> cursor.first >> cursor.second;
  WaitUntil([&] { return tmux.Cursor() == cursor; });
  return ShotOf(tmux, columns, rows);
}

TEST_F(ScreenOnATerminalTest, RestoreScreenGivesBackThePaneAsItWasSavedWithItsWindow) {
  // The probe's window: columns 21 to 50, rows 6 to 12, in white on green.
  constexpr int kLeft = 21, kRight = 50;
  constexpr int kWindowAttr = 0x2F;
  struct Case {
    int columns, rows;  // beyond 80 x 25 the cells are not in the image
    int depth;          // saves inside saves
  } cases[] = {{80, 25, 1}, {80, 25, 2}, {100, 30, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + ", depth " + std::to_string(c.depth));
    ScopedTempDir dir;
    TmuxSession tmux(ProbeCommand(dir, "restore " + std::to_string(c.depth)), c.columns, c.rows);
    ASSERT_TRUE(tmux.ok());
    const auto step = [&](const std::string& name) { return ShotOfStep(tmux, dir / name, c.columns, c.rows); };
    std::vector<Shot> saved = {step("scene")};
    ASSERT_EQ(saved[0].cursor, Cursor(35, 6)) << tmux.Capture();
    ASSERT_EQ(saved[0].cells[4][9].glyph, "\u00F3") << tmux.Capture();  // the UTF-8 text as itself
    for (int d = 1; d <= c.depth; ++d) {
      tmux.SendKeys({"Space"});
      saved.push_back(step("over-" + std::to_string(d)));
      ASSERT_NE(saved[d].cells, saved[d - 1].cells) << "drawn over, step " << d;
      ASSERT_NE(saved[d].cursor, saved[d - 1].cursor) << "drawn over, step " << d;
    }
    for (int d = c.depth; d >= 1; --d) {
      tmux.SendKeys({"Space"});
      const Shot& expected = saved[d - 1];
      ASSERT_TRUE(WaitForFile(dir / ("restored-" + std::to_string(d))));
      const bool same = WaitUntil([&] { return ShotOf(tmux, c.columns, c.rows) == expected; });
      EXPECT_TRUE(same) << "restored, step " << d << ": " << Difference(ShotOf(tmux, c.columns, c.rows), expected);
    }
    // Written after the restore, a text goes on from the saved cursor in the saved
    // colours and wraps at the window's right edge to its left column.
    tmux.SendKeys({"Space"});
    const Shot written = step("written");
    Shot expected = saved[0];
    int x = expected.cursor.first, y = expected.cursor.second;
    for (const char ch : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
      expected.cells.at(y).at(x) = {std::string(1, ch), kWindowAttr};
      if (++x > kRight - 1) {
        x = kLeft - 1;
        ++y;
      }
    }
    expected.cursor = {x, y};
    EXPECT_TRUE(written == expected) << Difference(written, expected);
    tmux.SendKeys({"Space"});
    ASSERT_TRUE(WaitForFile(dir / "stty"));
    EXPECT_TRUE(NormalMode(*ReadFile(dir / "stty"))) << *ReadFile(dir / "stty");
  }
}

}  // namespace
#endif
