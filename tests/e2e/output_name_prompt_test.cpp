// The output-name prompt in a real process with its output and input redirected: the
// first argument reaches it from the system, a typed name comes from standard input,
// and redirected output has no cursor to move, so the message follows the prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::RunCaptured;
using testing_support::RunOptions;
using testing_support::ScopedTempDir;

TEST(OutputNamePrompt, TakesTheFirstArgumentOrWhatIsTyped) {
  ScopedTempDir dir;
  testing_support::WriteFile(dir / "present.txt", "x");
  const std::string prompt = "Name der auszugebenden Datei: ";
  struct Case {
    std::vector<std::string> args;
    std::string typed, out;
  } cases[] = {
      {{"present.txt", "more"}, "", "[present.txt]\r\n"},
      {{"gone.txt"}, "present.txt\r\n", prompt + "[present.txt]\r\n"},
      {{}, "gone.txt\n", prompt + "Fehler : nicht gefunden: gone.txt\r\n[]\r\n"},
      {{}, "\n", prompt + "Fehler : nicht gefunden: \r\n[]\r\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.cwd = dir.path();
    options.stdin_text = c.typed;
    const testing_support::RunResult r = RunCaptured(BuildProgram("output_name_prompt"), c.args, options);
    EXPECT_EQ(r.exit_code, 0) << c.typed;
    EXPECT_EQ(r.out, c.out) << c.typed;
  }
}

}  // namespace
