// The runtime watchdog in real processes: watchdog_client chains an exit routine of its
// own, installs the watchdog (unless told "plain") and halts, faults or runs out of
// memory as its arguments say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::Run;
using testing_support::RunOptions;
using testing_support::RunResult;

// The line the client's own exit routine writes. Finding it in the output shows that control went
// on to the earlier routine; not finding it shows that the chain ended before.
constexpr const char* kEarlierRoutineLine = "earlier exit routine ran";

// The default is an empty input, so a run that stops at the report's prompt ends its wait at end
// of input.
RunResult RunClient(const std::vector<std::string>& args, const std::string& stdin_text = "") {
  RunOptions options;
  options.stdin_text = stdin_text;
  return Run(BuildProgram("watchdog_client"), args, options);
}

std::vector<std::string> Lines(const std::string& out) { return testing_support::SplitCrLf(out); }

// The report screen's lines as shapes (testing_support::MatchesShape); the heap figures
// vary from run to run.
std::vector<std::string> ReportPattern(const std::string& code, const std::string& address, const std::string& error) {
  // The empty first entry is the blank line the report opens with. Only {hex4} and {digits} are
  // placeholders; the $ and # before them are matched as they stand, so "${hex4}:{hex4}" takes
  // "$12AB:00F0". The address goes into the shape as well, so a caller may pass a placeholder for
  // it.
  return {"",
          "Runtime-Watchdog: Runtime Error " + code + " at " + address,
          "",
          "Type of error: " + error,
          "",
          "Heap origin at      : ${hex4}:{hex4}",
          "Heap pointer at     : ${hex4}:{hex4}",
          "Max. free memory    : #{digits} Bytes",
          "",
          "Hit the [ENTER] key to quit to system."};
}

void ExpectLinesMatch(const std::vector<std::string>& lines, const std::vector<std::string>& patterns,
                      const std::string& out) {
  // ASSERT_EQ leaves only this helper, which keeps the loop from indexing past the shorter list.
  // The calling test runs on, so a caller that indexes the lines itself has to check their number
  // first.
  ASSERT_EQ(lines.size(), patterns.size()) << out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(testing_support::MatchesShape(lines[i], patterns[i])) << "line " << i << ": " << lines[i];
}

// Takes 0000:0000 as well; a test that needs a real address must rule out the null one itself.
constexpr const char* kAnyAddress = "{hex4}:{hex4}";

TEST(Watchdog, SilentCodesPassToTheEarlierExitRoutineAndKeepTheCode) {
  // 3 and 255 are the edges of the silent codes tried here: 4 and 254 get the report in
  // OtherCodesGetTheReportAndEndWithOne.
  for (const int code : {0, 1, 2, 3, 255}) {
    const RunResult r = RunClient({"halt", std::to_string(code)});
    EXPECT_EQ(r.exit_code, code);
    // Compared whole, so a single extra byte from the watchdog fails the test.
    EXPECT_EQ(r.out, std::string(kEarlierRoutineLine) + "\r\n") << "code " << code;
  }
}

// A return from main ends through the exit-routine chain like a halt with its value.
TEST(Watchdog, AReturnFromMainGoesThroughTheChain) {
  const RunResult silent = RunClient({"return", "0"});
  EXPECT_EQ(silent.exit_code, 0);
  EXPECT_EQ(silent.out, std::string(kEarlierRoutineLine) + "\r\n");
  // Code 4 is one the watchdog reports. Without it the code comes back unchanged; with it, in the
  // run below, the same return ends with 1 and the report.
  const RunResult plain = RunClient({"plain", "return", "4"});
  EXPECT_EQ(plain.exit_code, 4);
  EXPECT_EQ(plain.out, std::string(kEarlierRoutineLine) + "\r\n");
  const RunResult report = RunClient({"return", "4"}, "\r\n");
  EXPECT_EQ(report.exit_code, 1);
  ExpectLinesMatch(Lines(report.out), ReportPattern("4", "0000:0000", "Too many open files (no handles left)."),
                   report.out);
}

TEST(Watchdog, InstalledTwiceItStillHandsOnAndReportsOnce) {
  const RunResult silent = RunClient({"twice", "halt", "0"});
  EXPECT_EQ(silent.exit_code, 0);
  EXPECT_EQ(silent.out, std::string(kEarlierRoutineLine) + "\r\n");
  // The line count catches a second report: the pattern has ten lines, and a repeated one would
  // bring more.
  const RunResult report = RunClient({"twice", "halt", "4"});
  EXPECT_EQ(report.exit_code, 1);
  ExpectLinesMatch(Lines(report.out), ReportPattern("4", "0000:0000", "Too many open files (no handles left)."),
                   report.out);
}

TEST(Watchdog, OtherCodesGetTheReportAndEndWithOne) {
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {{"4", "Too many open files (no handles left)."}, {"8", "Insufficient memory"},
               {"19", "Unknown DOS error!"}, {"254", "Unknown Fatal error!"}};
  for (const auto& c : cases) {
    // Enter on standard input, and an empty one: both end the wait.
    for (const char* input : {"\r\n", ""}) {
      // *input is the terminating zero for the empty string, so the trace tells the two inputs
      // apart.
      SCOPED_TRACE(std::string("code ") + c.code + (*input ? " with Enter" : " with empty input"));
      const RunResult r = RunClient({"halt", c.code}, input);
      EXPECT_EQ(r.exit_code, 1);
      // The saved routine is dropped once the watchdog has reported.
      EXPECT_EQ(r.out.find(kEarlierRoutineLine), std::string::npos);
      ExpectLinesMatch(Lines(r.out), ReportPattern(c.code, "0000:0000", c.error), r.out);
    }
  }
}

TEST(Watchdog, RuntimeErrorsAreReportedWithTheirAddress) {
  struct Case {
    const char* action;
    const char* code;
    const char* error;
  } cases[] = {{"divide", "200", "Division by zero!"},
               {"segv", "216", "Unknown Fatal error!"},
               {"stack", "202", "Stack overflow error!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const RunResult r = RunClient({c.action}, "\r\n");
    EXPECT_EQ(r.exit_code, 1);
    const std::vector<std::string> lines = Lines(r.out);
    // The address of a fault differs between builds and runs, so only its form is matched here;
    // the check below adds that it is not null.
    ExpectLinesMatch(lines, ReportPattern(c.code, kAnyAddress, c.error), r.out);
    // A failed count in ExpectLinesMatch does not end this test, so lines[1] may not exist.
    if (lines.size() > 1) {
      EXPECT_EQ(lines[1].find("0000:0000"), std::string::npos) << "the address is null";
    }
  }
}

TEST(Watchdog, WithoutTheWatchdogARuntimeErrorEndsWithItsNumberAndALine) {
  struct Case {
    const char* action;
    int code;
  } cases[] = {{"divide", 200}, {"segv", 216}, {"stack", 202}};
  for (const auto& c : cases) {
    const RunResult r = RunClient({"plain", c.action});
    // The numbers 200, 202 and 216 fit in the eight bits a POSIX exit status keeps, so they arrive
    // whole.
    EXPECT_EQ(r.exit_code, c.code) << c.action;
    EXPECT_EQ(r.out, std::string(kEarlierRoutineLine) + "\r\n") << c.action;
    // No crash passes in silence: the code and address go to standard error.
    EXPECT_EQ(r.err.rfind("Runtime error " + std::to_string(c.code) + " at ", 0), 0u) << r.err;
    // Counting '\n' finds one line whether it ends in CR LF or in LF alone.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

TEST(Watchdog, TheRuntimeErrorLineFollowsTheOutputWrittenBefore) {
  RunOptions options;
  options.errors_to_out = true;  // both into one stream, in the order they were written
  const RunResult r = testing_support::RunCaptured(BuildProgram("watchdog_client"), {"plain", "divide"}, options);
  EXPECT_EQ(r.exit_code, 200);
  const std::string shape = std::string(kEarlierRoutineLine) + "\r\nRuntime error 200 at {hex4}:{hex4}";
  // MatchesShape must use up the whole text, so the exit routine's line has to come first and
  // nothing may follow the error line. Either line end is accepted.
  EXPECT_TRUE(testing_support::MatchesShape(r.out, shape + "\r\n") || testing_support::MatchesShape(r.out, shape + "\n"))
      << r.out;
}

// Shapes for MatchesShape, as in ReportPattern. \x07 is the bell and \x81 the ü of the DOS code
// pages; the escape stops before the g because g is no hex digit.
const std::vector<std::string> kOutOfMemoryScreen = {
    "",
    "Runtime error found in modul: Loader.Ovl\x07",
    "Error: Not enough memory to start this program properly!",
    "I can only access {digits} bytes from total {digits} bytes.",
    "",
    "Laufzeitfehler: Nicht gen\x81gend Arbeitsspeicher vorhanden!",
    "Entfernen Sie bitte einige speicherresidente Programme!",
    "Tip: Notfalls MS-DOS 6.xx/Novell DOS mit [F5] nackt booten!",
};

TEST(Watchdog, HaltOutOfMemoryShowsItsScreenThenTheWatchdogReportsCodeEight) {
  for (const char* input : {"\r\n", ""}) {
    SCOPED_TRACE(*input ? "with Enter" : "with empty input");
    const RunResult r = RunClient({"oom", "Loader.Ovl"}, input);
    EXPECT_EQ(r.exit_code, 1);
    // The eight lines of the screen and the ten of the report make 18 in all. The earlier
    // routine's line is not among them, so the count also fails if that routine still runs.
    std::vector<std::string> expected = kOutOfMemoryScreen;
    for (const auto& line : ReportPattern("8", "0000:0000", "Insufficient memory")) expected.push_back(line);
    ExpectLinesMatch(Lines(r.out), expected, r.out);
  }
}

TEST(Watchdog, HaltOutOfMemoryAloneEndsWithEight) {
  const RunResult r = RunClient({"plain", "oom", "Loader.Ovl"});
  EXPECT_EQ(r.exit_code, 8);
  // Without the watchdog the screen is followed directly by the earlier routine's line, and code 8
  // is kept as the exit code.
  std::vector<std::string> expected = kOutOfMemoryScreen;
  expected.push_back(kEarlierRoutineLine);
  ExpectLinesMatch(Lines(r.out), expected, r.out);
}

}  // namespace
