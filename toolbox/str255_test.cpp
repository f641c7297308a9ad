/*
 * Checks the length rule of the text type, its handling of arbitrary bytes, and deletion at and
 * past the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolbox/str255.h"

namespace toolbox {
namespace {

TEST(Str255Test, ConstructionAndJoiningCutAt255) {
  const std::string long_text(300, 'a');
  EXPECT_EQ(Str255(long_text).length(), 255u);
  Str255 s(std::string(250, 'b'));
  // Only 5 of the 10 digits still fit after 250 characters.
  s += "0123456789";
  EXPECT_EQ(s.length(), 255u);
  EXPECT_EQ(s.view().substr(250), "01234");
  EXPECT_EQ((Str255(std::string(200, 'c')) + Str255(std::string(100, 'd'))).length(), 255u);
}

TEST(Str255Test, HoldsEveryByteValueIncludingZero) {
  std::string all;
  // Value b lands at 1-based position b + 1, and 255 values fill the text exactly.
  for (int b = 0; b < 255; ++b) all += static_cast<char>(b);
  const Str255 s(all);
  ASSERT_EQ(s.length(), 255u);
  for (std::size_t i = 1; i <= s.length(); ++i) EXPECT_EQ(s[i], i - 1);
  EXPECT_EQ(s.str(), all);
}

TEST(Str255Test, DeleteMovesTheRestUp) {
  Str255 s("abcdef");
  s.Delete(2, 2);
  EXPECT_EQ(s, "adef");
  // Position 4 is the last character, so the count of 10 is cut to 1.
  s.Delete(4, 10);  // past the end: only what is there goes
  EXPECT_EQ(s, "ade");
  s.Delete(9, 1);  // outside: nothing
  EXPECT_EQ(s, "ade");
}

}  // namespace
}  // namespace toolbox
