// What the tests' Run hands a program: each argument exactly as given (on Windows
// through the command line and the C runtime's parsing of it), the environment with
// the overrides, and the exit code back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::RunCaptured;
using testing_support::RunOptions;

TEST(RunSupportTest, EveryArgumentArrivesAsItWasGiven) {
  // sonvia shows an unknown option as it got it, so it tells what the child's argv holds.
  const std::vector<std::string> args = {"-with blank", "-\"quoted\"", "-back\\slash\\", "-tab\there", "-two\\\\\"x"};
  RunOptions options;
  options.env["COMSPEC"] = "";
  for (const std::string& arg : args) {
    const auto r = RunCaptured(BuildProgram("sonvia"), {arg}, options);
    EXPECT_NE(r.out.find("Known option: " + arg + "\r\n"), std::string::npos) << arg << "\n" << r.out;
  }
}

TEST(RunSupportTest, TheEnvironmentOverridesReachTheChildAndItsExitCodeComesBack) {
  RunOptions options;
  options.env["SONVIA_TEST_CHILD"] = "echo";
  options.env["SONVIA_TEST_CHILD_OUT"] = std::nullopt;  // unset: the child writes to standard output
  options.env["SONVIA_TEST_CHILD_EXIT"] = "3";
  const auto r = RunCaptured(BuildProgram("e2e_test"), {"one"}, options);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.out.find("one"), std::string::npos) << r.out;
}

#ifdef _WIN32
TEST(RunSupportTest, AnOverrideReplacesTheVariableWhateverItsLetterCase) {
  // Windows names ignore case: a parent's ComSpec must not survive beside a COMSPEC.
  _putenv_s("SONVIA_TEST_CHILD_EXIT", "5");
  RunOptions options;
  options.env["SONVIA_TEST_CHILD"] = "echo";
  options.env["sonvia_test_child_exit"] = "3";
  const auto r = RunCaptured(BuildProgram("e2e_test"), {}, options);
  _putenv_s("SONVIA_TEST_CHILD_EXIT", "");
  EXPECT_EQ(r.exit_code, 3);
}
#endif

#ifndef _WIN32
// The panes' shell commands quote names with ShellQuoted: the shell must get each back whole.
TEST(RunSupportTest, AShellQuotedTextReachesTheShellAsItWas) {
  for (const std::string text : {"plain", "with blank", "it's", "'", "''x''", "$HOME `id` \\ \"q\" *", ""}) {
    const auto r = RunCaptured("/bin/sh", {"-c", "printf %s " + testing_support::ShellQuoted(text)});
    EXPECT_EQ(r.out, text);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
}
#endif

// The tests read varying lines through MatchesShape: it must refuse what differs.
TEST(ShapeSupportTest, PlaceholdersStandForWhatTheyNameAndNothingElse) {
  struct Row {
    const char* text;
    const char* shape;
    bool matches;
  };
  for (const Row& row : {Row{"at 0041:2B3C", "at {hex4}:{hex4}", true}, Row{"at 0041:2b3c", "at {hex4}:{hex4}", false},
                         Row{"at 041:2B3C", "at {hex4}:{hex4}", false}, Row{"#12 Bytes", "#{digits} Bytes", true},
                         Row{"# Bytes", "#{digits} Bytes", false}, Row{"12 of 345.", "{digits} of {digits}.", true},
                         Row{"12 of 345!", "{digits} of {digits}.", false}, Row{"/a/b/prog - x", "{any}/prog - x", true},
                         Row{"prog - x", "{any}/prog - x", false}, Row{"", "{any}", true},
                         Row{"exact", "exact", true}, Row{"exact!", "exact", false}, Row{"{x}", "{x}", true}}) {
    EXPECT_EQ(testing_support::MatchesShape(row.text, row.shape), row.matches) << row.text << " / " << row.shape;
  }
}

}  // namespace
