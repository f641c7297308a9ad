// The program on a real terminal (tmux): the start-up step finds the cursor left
// mid-line by the shell and starts a fresh line; titles follow the terminal's width.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <string>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::TmuxSession;

TEST(TerminalTest, AStartInMidLineBeginsOnAFreshLine) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession tmux("printf 'left-here'; COMSPEC= " + BuildProgram("sonvia") + " -x; echo \"done-$?\"; sleep 60", 60, 20);
  ASSERT_TRUE(tmux.ok());
  const std::string screen = tmux.WaitFor("done-");
  const std::string expected =
      "left-here\n"
      "\n"
      "----=[ Sonvia 1.70/Win32 - (c) 2001-2026 Sonvia team, sonvia\n"  // wider than 60: wraps
      "@example.org ]=-\n"
      "\n"
      "----=[ Sonvia - Fatal Error ]=----------------------------\n"  // 58 = 60 - 2
      "\n"
      "Known option: -x\n"
      "\n"
      "Internal version sonvia 1.4 2001/02/23 17:25:20\n"
      "done-1\n";
  EXPECT_EQ(screen.substr(0, expected.size()), expected);
}

}  // namespace
#endif
