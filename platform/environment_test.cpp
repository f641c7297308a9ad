/*
 * Checks the lookup of variables, the program's path and its arguments against the live process,
 * with scoped variables and replaced arguments standing in for the system's.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

TEST(EnvironmentTest, NamesIgnoreAsciiCase) {
  testing_support::ScopedEnv var("SONVIA_Test_Var", "value");
  EXPECT_EQ(GetEnv("sonvia_test_var"), "value");
  EXPECT_EQ(GetEnv("SONVIA_TEST_VAR"), "value");
  EXPECT_EQ(GetEnv("SONVIA_NOT_SET_ANYWHERE"), "");
  EXPECT_FALSE(LookupEnv("SONVIA_NOT_SET_ANYWHERE").has_value());
}

#ifndef _WIN32
// Windows treats both spellings as one variable, so this case exists only on POSIX.
TEST(EnvironmentTest, AnExactMatchWinsOverOtherSpellings) {
  testing_support::ScopedEnv lower("sonvia_twice", "lower");
  testing_support::ScopedEnv upper("SONVIA_TWICE", "upper");
  EXPECT_EQ(GetEnv("SONVIA_TWICE"), "upper");
  EXPECT_EQ(GetEnv("sonvia_twice"), "lower");
}

TEST(EnvironmentTest, UnsetComspecIsTheInterpreterBesideTheProgram) {
  {
    testing_support::ScopedEnv unset("COMSPEC", std::nullopt);
    const std::string self = ProgramFilePath();
    // Cutting at the last slash turns "/opt/x/prog" into "/opt/x/sonvia-cmd".
    EXPECT_EQ(GetEnv("COMSPEC"), self.substr(0, self.rfind('/')) + "/sonvia-cmd");
    EXPECT_EQ(GetEnv("comspec"), GetEnv("COMSPEC"));
  }
  testing_support::ScopedEnv empty("COMSPEC", "");
  EXPECT_EQ(GetEnv("COMSPEC"), "");  // set to empty: no interpreter at all
}
#endif

TEST(EnvironmentTest, ProgramFilePathIsAbsolute) {
  const std::string self = ProgramFilePath();
#ifdef _WIN32
  ASSERT_GE(self.size(), 3u);
  EXPECT_EQ(self[1], ':');
#else
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self[0], '/');
#endif
}

TEST(EnvironmentTest, ProgramArgumentsAreWhatTheEntryGotUnlessSet) {
  // GoogleTest keeps the vector main handed it, the program's name first.
  const std::vector<std::string> from_main = ::testing::internal::GetArgvs();
  // Guards begin() + 1 below, which is invalid on an empty vector.
  ASSERT_FALSE(from_main.empty());
  EXPECT_EQ(ProgramArguments(), std::vector<std::string>(from_main.begin() + 1, from_main.end()));

  // The empty second argument must survive as an argument of its own.
  SetProgramArguments(std::vector<std::string>{"song list.m3u", ""});
  EXPECT_EQ(ProgramArguments(), (std::vector<std::string>{"song list.m3u", ""}));
  // The replacement is shared by the whole process, so it is withdrawn here lest later tests see
  // it.
  SetProgramArguments(std::nullopt);
  EXPECT_EQ(ProgramArguments().size(), from_main.size() - 1);
}

}  // namespace
}  // namespace platform
