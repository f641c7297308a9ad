// The plain standard output in real processes: plain_output_client asks for it and
// says "plain output ready"; where standard output cannot be opened it says why (to
// standard output, so it is lost when standard output takes nothing) and ends with 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::RunCaptured;
using testing_support::RunResult;

TEST(PlainOutput, AnOpenStandardOutputIsUsedAsItIs) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"late"}}) {
    const std::string mode = args.empty() ? "first thing" : args[0];
    const RunResult r = RunCaptured(BuildProgram("plain_output_client"), args);
    EXPECT_EQ(r.exit_code, 0) << mode;
    EXPECT_EQ(r.out, "plain output ready\r\n") << mode;
    EXPECT_EQ(r.err, "") << mode;
  }
}

TEST(PlainOutput, WhenItCannotBeOpenedTheProgramSaysSoAndEndsWithOne) {
  // Before the console's set-up too, where on Windows the C runtime's text mode would
  // make each CR LF a CR CR LF.
  for (const char* mode : {"refused", "refused-early"}) {
    SCOPED_TRACE(mode);
    const RunResult r = RunCaptured(BuildProgram("plain_output_client"), {mode});
    EXPECT_EQ(r.exit_code, 1);
    const std::vector<std::string> lines = testing_support::SplitCrLf(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // The program's own path, then the message and the bell.
    std::string line = lines[0];
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string message = " - error: unsupported video mode!\x07";
    EXPECT_TRUE(testing_support::MatchesShape(line, "{any}/plain_output_client" + message) ||
                testing_support::MatchesShape(line, "{any}\\plain_output_client.exe" + message))
        << r.out;
    EXPECT_EQ(lines[1], "Can not get console handle for output, aborting!");
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  }
}

#ifndef _WIN32
// Standard output closed, or open for reading only: the two lines are lost, the code
// stays 1, and it is this check that ended the run, not the console's set-up.
TEST(PlainOutput, AClosedOrReadOnlyStandardOutputEndsWithOne) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "input.txt", "");
  struct Case {
    const char* name;
    std::string shell;
  } cases[] = {
      {"closed", R"(exec "$0" >&-)"},
      {"read only", R"(exec "$0" 1<")" + (dir / "input.txt") + "\""},
      {"read only, asked after the set-up", R"(exec "$0" late 1<")" + (dir / "input.txt") + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunCaptured("/bin/sh", {"-c", c.shell, BuildProgram("plain_output_client")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.find("No way to get the console handle"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("plain output ready"), std::string::npos) << r.err;
    EXPECT_EQ(*testing_support::ReadFile(dir / "input.txt"), "");
  }
}
#endif

}  // namespace
