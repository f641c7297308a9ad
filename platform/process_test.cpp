// Program start, with this test program itself as the child: started with
// SONVIA_TEST_CHILD=echo it writes what it was given to SONVIA_TEST_CHILD_OUT and exits
// with SONVIA_TEST_CHILD_EXIT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

void SetVar(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVar("SONVIA_TEST_CHILD", "echo");
    SetVar("SONVIA_TEST_CHILD_OUT", out_.c_str());
  }
  void TearDown() override {
    SetVar("SONVIA_TEST_CHILD", "");
    SetVar("SONVIA_TEST_CHILD_OUT", "");
    SetVar("SONVIA_TEST_CHILD_EXIT", "");
  }
  std::string ChildSaw() { return testing_support::ReadFile(out_).value_or("<nothing>"); }

  testing_support::ScopedTempDir dir_;
  std::string out_ = dir_ / "child.txt";
};

TEST_F(ProgramStartTest, TheChildGetsDashAndTheArgumentTextUnchanged) {
  SetVar("SONVIA_TEST_CHILD_EXIT", "7");
  const std::string text = R"(/C move "My Music" "My_Music")";
  ASSERT_EQ(RunProgram(ProgramFilePath(), text), 0);
  EXPECT_EQ(DosError(), 0);
  EXPECT_EQ(LastExitStatus(), 7);
#ifdef _WIN32
  EXPECT_EQ(ChildSaw(), "- " + text + "\n");
#else
  // The switch, then the rest as one argument: the quotes survive.
  EXPECT_EQ(ChildSaw(), "-\n/C\nmove \"My Music\" \"My_Music\"\n");
#endif
}

TEST_F(ProgramStartTest, ASwitchAloneIsOneArgument) {
  ASSERT_EQ(RunProgram(ProgramFilePath(), "/c"), 0);
#ifdef _WIN32
  EXPECT_EQ(ChildSaw(), "- /c\n");
#else
  EXPECT_EQ(ChildSaw(), "-\n/c\n");
#endif
}

TEST_F(ProgramStartTest, FailuresToStartGiveDosCodes) {
  const std::string missing_file = dir_ / "no-such-interpreter.exe";
  EXPECT_EQ(RunProgram(missing_file, "/c kalvo.bat"), 2);
  EXPECT_EQ(DosError(), 2);
  EXPECT_EQ(RunProgram(dir_ / "no-such-dir/cmd.exe", "/c kalvo.bat"), 3);
  EXPECT_NE(RunProgram("", "/c kalvo.bat"), 0);
  testing_support::WriteFile(dir_ / "text.txt", "not a program\n");
  EXPECT_NE(RunProgram(dir_ / "text.txt", "/c kalvo.bat"), 0);
  EXPECT_NE(DosError(), 0);
  EXPECT_FALSE(testing_support::ReadFile(out_).has_value());  // nothing ran
}

TEST_F(ProgramStartTest, NoSearchAlongThePath) {
  // A bare program name is taken as a file of the current directory, never searched.
  EXPECT_NE(RunProgram("sh", "-c true"), 0);
  EXPECT_NE(RunProgram("cmd.exe", "/c rem"), 0);
}

}  // namespace
}  // namespace platform
