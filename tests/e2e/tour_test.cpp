// toolbox-tour, the toolbox's picture, run as a user runs it: with its answer on
// standard input, and on a real terminal (tmux) where the frames must show as
// box-drawing glyphs in their colours and the prompt must take keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::RunCaptured;
using testing_support::RunOptions;
using testing_support::RunResult;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TourTest, TakesItsAnswerFromStandardInput) {
  struct Case {
    const char* input;
    const char* prompt;  // the prompt's bytes as written, echoes included
  } cases[] = {
      {"n", "J/N [ ]N"},
      {"xn", "J/N [ ]XJ/N [ ]N"},  // a wrong key, then no
      {"", "J/N [ ]N"},            // no input left: no
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    RunOptions options;
    options.stdin_text = c.input;
    const RunResult r = RunCaptured(BuildProgram("toolbox-tour"), {}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "VANTORIS Ver 1.0 \xFE (c) 22.03.1990 by the Sonvia team"));
    EXPECT_TRUE(Contains(r.out, "   Software presents: "));
    EXPECT_TRUE(Contains(r.out, c.prompt));
    EXPECT_TRUE(Contains(r.out, "No tune, then."));
    EXPECT_TRUE(Contains(r.out, "2.147.483.647"));
    // Each frame style's top-left corner: ┌ ╒ ╓.
    for (const char* corner : {"\xDA\xC4\xC4", "\xD5\xCD\xCD", "\xD6\xC4\xC4"})
      EXPECT_TRUE(Contains(r.out, corner)) << int(static_cast<unsigned char>(corner[0]));
    EXPECT_EQ(r.err, "");
  }
}

#ifndef _WIN32

using testing_support::PaneCell;
using testing_support::PaneCells;

std::string RowText(const std::vector<PaneCell>& row) {
  std::string text;
  for (const PaneCell& cell : row) text += cell.glyph;
  return text;
}

TEST(TourTest, OnARealTerminalTheFramesAreBoxDrawingGlyphsInTheirColours) {
  if (!testing_support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // The terminal is full of earlier output: the tour's clear must cover all of it.
  testing_support::TmuxSession tmux(
      "for i in $(seq 1 40); do printf '%0100d\\n' 0 | tr 0 '#'; done; " +
          testing_support::ShellQuoted(BuildProgram("toolbox-tour")) +
          "; echo \"done-$?\"; sleep 60",
      100, 30);
  ASSERT_TRUE(tmux.ok());
  const std::string screen = tmux.WaitFor("J/N [ ]");
  ASSERT_TRUE(Contains(screen, "J/N [ ]")) << screen;

  const std::vector<std::vector<PaneCell>> cells = PaneCells(tmux.Capture(true));
  ASSERT_GE(cells.size(), 22u);
  const std::vector<std::pair<int, std::string>> rows = {
      {0, "╒═══════════════════════════════ toolbox tour ═════════════════════════════════╕"},
      {1, "│  ┌── ┌─┐ ┌─┐ │ │ ┬ ┌┐TM"},
      {5, "│  ──┘ └─┘ │ │  └┘ ┴ │ │"},
      {6, "│     Software presents:"},
      {7, "│  VANTORIS Ver 1.0 ■ (c) 22.03.1990 by the Sonvia team"},
      {8, "╘══════════════════════════════════════════════════════════════════════════════╛"},
      {10, "┌─────────────────┐ ╒═════════════════╕ ┌─────────────────┐ ╓─────────────────╖"},
      {11, "│  FrameSingle    │ │  FrameDouble    │ │  FrameShaded    │ ║  FrameDouble    ║"},
      {12, "│                 │ │  Horizontal     │ │                 │ ║  Vertical       ║"},
      {14, "└─────────────────┘ ╘═════════════════╛ └─────────────────┘ ╙─────────────────╜"},
      {19, " Today"},
      {21, " Play a tune (18 seconds)? J/N [ ]"},
  };
  for (const auto& [row, text] : rows) EXPECT_EQ(RowText(cells[row]).substr(0, text.size()), text) << "row " << row;

  EXPECT_TRUE(Contains(RowText(cells[19]), "Grouped 2.147.483.647")) << RowText(cells[19]);
  // The clear covers the whole terminal, right of column 80 and below row 25 too.
  for (std::size_t row = 0; row < cells.size(); ++row)
    for (std::size_t column = 0; column < cells[row].size(); ++column)
      EXPECT_NE(cells[row][column].glyph, "#") << "earlier output left at column " << column + 1 << ", row " << row + 1;

  // The shaded frame (columns 41-59, rows 11-15) on grey: light blue above and left,
  // black below and right.
  const auto attr = [&](int column, int row) { return cells[row - 1].at(column - 1).attr; };
  EXPECT_EQ(attr(41, 11), 0x79);  // ┌
  EXPECT_EQ(attr(50, 11), 0x79);  // top edge
  EXPECT_EQ(attr(41, 13), 0x79);  // left side
  EXPECT_EQ(attr(41, 15), 0x79);  // └
  EXPECT_EQ(attr(59, 11), 0x70);  // ┐
  EXPECT_EQ(attr(59, 13), 0x70);  // right side
  EXPECT_EQ(attr(50, 15), 0x70);  // bottom edge
  EXPECT_EQ(attr(59, 15), 0x70);  // ┘
  EXPECT_EQ(attr(1, 11), 0x0B);   // the single frame in light cyan
  EXPECT_EQ(attr(21, 11), 0x0E);  // double horizontal in yellow
  EXPECT_EQ(attr(61, 11), 0x0A);  // double vertical in light green
  EXPECT_EQ(attr(14, 17), 0x70);  // colour 0, black on grey
  EXPECT_EQ(attr(17, 17), 0x07);  // the gap after it
  EXPECT_EQ(attr(74, 17), 0x0F);  // colour 15

  // The cursor waits on the blank between the brackets.
  EXPECT_EQ(tmux.Cursor(), (std::pair<int, int>{32, 21}));

  // A wrong letter and a special key (F1: 0 and 59) are refused; n answers.
  tmux.SendKeys({"x"});
  tmux.SendKeys({"F1"});
  tmux.SendKeys({"n"});
  const std::string end = tmux.WaitFor("done-");
  EXPECT_TRUE(Contains(end, " Play a tune (18 seconds)? J/N [N]")) << end;
  EXPECT_TRUE(Contains(end, " No tune, then.")) << end;
  EXPECT_TRUE(Contains(end, "done-0")) << end;
}

#endif

}  // namespace
