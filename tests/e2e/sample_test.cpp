// toolbox-sample, the README's smallest program on the toolbox, run in a scratch folder:
// today's date as the system has it, the folder it runs in, and a number in words.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScopedTempDir;
using testing_support::SplitCrLf;

std::string Today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%d.%m.%Y", std::localtime(&now));
  return text;
}

TEST(ToolboxSample, PrintsTodayTheFolderAndWords) {
  ScopedTempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  const std::string before = Today();
  const RunResult r = testing_support::Run(BuildProgram("toolbox-sample"), {}, options);
  const std::string after = Today();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<std::string> lines = SplitCrLf(r.out);
  ASSERT_EQ(lines.size(), 5u) << r.out;
  EXPECT_EQ(lines[0].rfind("----=[ toolbox-sample ]=-", 0), 0u);
  const std::string date = lines[1].substr(lines[1].size() - 11, 10);
  EXPECT_TRUE(date == before || date == after) << lines[1];
  EXPECT_EQ(lines[2].rfind("Free here:   ", 0), 0u);
  EXPECT_EQ(lines[2].substr(lines[2].size() - 3), " KB");
  EXPECT_EQ(lines[3], "In words:    einundzwanzig");
  EXPECT_EQ(lines[4], "Directory:   " + platform::AbsolutePath(dir.path()));
}

}  // namespace
