// Programs on a real terminal (tmux): the start-up step finds the cursor left mid-line
// by the shell and starts a fresh line; titles follow the terminal's width; the
// output-name prompt writes its message at column 4 below what was typed.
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

TEST(TerminalTest, TheOutputNamePromptAnswersBelowTheTypedName) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "present.txt", "x");
  struct Case {
    std::string args, typed, expected;
  } cases[] = {
      {"", "nowhere.txt",
       "Name der auszugebenden Datei: nowhere.txt\n"
       "   Fehler : nicht gefunden: nowhere.txt\n"
       "[]\n"},
      {"", "present.txt", "Name der auszugebenden Datei: present.txt\n[present.txt]\n"},
      {" present.txt", "", "[present.txt]\n"},
  };
  for (const Case& c : cases) {
    TmuxSession tmux("cd " + dir.path() + " && " + BuildProgram("output_name_prompt") + c.args +
                         "; echo \"done-$?\"; sleep 60",
                     60, 20);
    ASSERT_TRUE(tmux.ok());
    if (!c.typed.empty()) {
      tmux.WaitFor("Datei:");  // the pane's text has no trailing blanks
      tmux.SendKeys({c.typed, "Enter"});
    }
    const std::string screen = tmux.WaitFor("done-");
    EXPECT_EQ(screen.substr(0, c.expected.size() + 7), c.expected + "done-0\n") << screen;
  }
}

}  // namespace
#endif
