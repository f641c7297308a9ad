// How a command line is taken apart: the command word, the names and what is refused.
#include "interpreter/syntax.h"

#include <gtest/gtest.h>

#include "interpreter/commands.h"

namespace sonvia_cmd {
namespace {

struct NamesCase {
  std::string rest;
  std::vector<std::string> names;
  bool to_nul = false;
  bool refused = false;
};

class ParseArgumentsTable : public testing::TestWithParam<NamesCase> {};

TEST_P(ParseArgumentsTable, SplitsNamesAndRedirection) {
  const NamesCase& c = GetParam();
  const Arguments args = ParseArguments(c.rest);
  EXPECT_EQ(!args.refusal.empty(), c.refused) << args.refusal;
  if (c.refused) return;
  EXPECT_EQ(args.names, c.names);
  EXPECT_EQ(args.output_to_nul, c.to_nul);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTable,
    testing::Values(NamesCase{" \"a b.mp3\" \"c d.mp3\"", {"a b.mp3", "c d.mp3"}},
                    NamesCase{"\t a.mp3 \t b.mp3  ", {"a.mp3", "b.mp3"}},
                    NamesCase{" \"x\"y.mp3\"", {"x", "y.mp3", ""}},  // a name ends at its closing quote
                    NamesCase{" \"a.mp3\" \"open", {"a.mp3", "open"}},
                    NamesCase{" \"\" b", {"", "b"}},
                    NamesCase{" \"a&b|c<d>e^f\" x", {"a&b|c<d>e^f", "x"}},
                    NamesCase{" kalvo.bat > nul", {"kalvo.bat"}, true},
                    NamesCase{" kalvo.bat >NUL", {"kalvo.bat"}, true},
                    NamesCase{" kalvo.bat>nul", {"kalvo.bat"}, true},
                    NamesCase{" a > nulx", {}, false, true},
                    NamesCase{" a > file", {}, false, true},
                    NamesCase{" a >> nul", {}, false, true},
                    NamesCase{" a & b", {}, false, true},
                    NamesCase{" a | b", {}, false, true},
                    NamesCase{" a < b", {}, false, true},
                    NamesCase{" a^&b", {}, false, true}));

TEST(SplitCommand, WordRestAndSilence) {
  CommandLine c = SplitCommand("  @ @REN \"a\" \"b\"");
  EXPECT_TRUE(c.silent);
  EXPECT_EQ(c.word, "REN");
  EXPECT_EQ(c.rest, " \"a\" \"b\"");
  EXPECT_EQ(c.text, "REN \"a\" \"b\"");
  c = SplitCommand("del kalvo.bat>nul");
  EXPECT_FALSE(c.silent);
  EXPECT_EQ(c.word, "del");
  c = SplitCommand("\"my script.bat\" x");
  EXPECT_EQ(c.word, "my script.bat");
  EXPECT_EQ(c.rest, " x");
  EXPECT_TRUE(SplitCommand(" \t ").text.empty());
  EXPECT_TRUE(SplitCommand("@").text.empty());
}

// The index's hash must agree with the comparison it stands for: over every pair of
// bytes, and for longer names.
TEST(HashIgnoringCase, EqualNamesHashAlike) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      if (EqualsIgnoringCase(x, y)) {
        EXPECT_EQ(HashIgnoringCase(x), HashIgnoringCase(y)) << a << " " << b;
      }
    }
  }
  EXPECT_EQ(HashIgnoringCase("Artist - Song.MP3"), HashIgnoringCase("aRTIST - sONG.mp3"));
  EXPECT_NE(HashIgnoringCase("a\xc4"), HashIgnoringCase("a\xe4"));  // only ASCII letters fold
}

TEST(ExpandPercents, OnlyDoublePercentChanges) {
  EXPECT_EQ(ExpandPercents("a%%b"), "a%b");
  EXPECT_EQ(ExpandPercents("%%%"), "%%");
  EXPECT_EQ(ExpandPercents("50%off %PATH% %1 !X!"), "50%off %PATH% %1 !X!");
}

TEST(FindCommand, AnyLetterCaseNothingElse) {
  ASSERT_NE(FindCommand("REN"), nullptr);
  EXPECT_EQ(FindCommand("Rename")->run, FindCommand("ren")->run);
  EXPECT_EQ(FindCommand("ECHO")->name, "echo");
  EXPECT_EQ(FindCommand("renx"), nullptr);
  EXPECT_EQ(FindCommand("re"), nullptr);
  EXPECT_EQ(FindCommand("copy"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
}

}  // namespace
}  // namespace sonvia_cmd
