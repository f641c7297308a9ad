#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/environment.h"

namespace platform {
namespace {

void SetVar(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

TEST(EnvironmentTest, NamesIgnoreAsciiCase) {
  SetVar("SONVIA_Test_Var", "value");
  EXPECT_EQ(GetEnv("sonvia_test_var"), "value");
  EXPECT_EQ(GetEnv("SONVIA_TEST_VAR"), "value");
  EXPECT_EQ(GetEnv("SONVIA_NOT_SET_ANYWHERE"), "");
  EXPECT_FALSE(LookupEnv("SONVIA_NOT_SET_ANYWHERE").has_value());
}

#ifndef _WIN32
TEST(EnvironmentTest, AnExactMatchWinsOverOtherSpellings) {
  setenv("sonvia_twice", "lower", 1);
  setenv("SONVIA_TWICE", "upper", 1);
  EXPECT_EQ(GetEnv("SONVIA_TWICE"), "upper");
  EXPECT_EQ(GetEnv("sonvia_twice"), "lower");
  unsetenv("sonvia_twice");
  unsetenv("SONVIA_TWICE");
}

TEST(EnvironmentTest, UnsetComspecIsTheInterpreterBesideTheProgram) {
  const char* saved = std::getenv("COMSPEC");
  const std::string keep = saved ? saved : "";
  unsetenv("COMSPEC");
  const std::string self = ProgramFilePath();
  EXPECT_EQ(GetEnv("COMSPEC"), self.substr(0, self.rfind('/')) + "/sonvia-cmd");
  EXPECT_EQ(GetEnv("comspec"), GetEnv("COMSPEC"));
  setenv("COMSPEC", "", 1);
  EXPECT_EQ(GetEnv("COMSPEC"), "");  // set to empty: no interpreter at all
  if (saved) setenv("COMSPEC", keep.c_str(), 1); else unsetenv("COMSPEC");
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

}  // namespace
}  // namespace platform
