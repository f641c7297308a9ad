// How a command line is taken apart: the command word, the names and what is refused.
#include "interpreter/syntax.h"

#include <gtest/gtest.h>

#include "interpreter/commands.h"

namespace sonvia_cmd {
namespace {

// One row of the table. A row with refused set leaves names empty and to_nul false, because the
// test stops before comparing them.
struct NamesCase {
  const char* name;  // what a failure names the row by
  std::string rest;
  std::vector<std::string> names;
  bool to_nul = false;
  bool refused = false;
};

class ParseArgumentsTable : public testing::TestWithParam<NamesCase> {};

TEST_P(ParseArgumentsTable, SplitsNamesAndRedirection) {
  const NamesCase& c = GetParam();
  // One object for every line, as the interpreter keeps it: a line after another
  // reads as it reads alone.
  Arguments args;
  // The second text leaves two names and output_to_nul set, so a row without a redirection fails
  // if either is carried over into the next parse.
  for (const std::string first : {"", " \"earlier name\" x > nul"}) {
    ParseArguments(first, args);
    ParseArguments(c.rest, args);
    EXPECT_EQ(!args.refusal.empty(), c.refused) << args.refusal;
    // ParseArguments returns on a refusal before it collects names, and a "> nul" earlier on the
    // line may already have set output_to_nul, so neither is compared.
    if (c.refused) continue;
    // The names are views into c.rest or args.body, both still alive here.
    EXPECT_EQ(std::vector<std::string>(args.names.begin(), args.names.end()), c.names);
    EXPECT_EQ(args.output_to_nul, c.to_nul);
  }
}

// In "x"y.mp3" the last quote opens a name with nothing after it, hence the third, empty one. In "
// a>nul b" the redirection is cut out and the names are read from the body " a b". In " a >> nul"
// the target after the first ">" ends at once at the second, so it is empty, not "nul", and is
// refused. The long blanks make the text 90 bytes, enough for the sixteen-byte search steps and
// their overlapping last load.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsTable,
    testing::Values(NamesCase{"QuotedNamesHoldingBlanks", " \"a b.mp3\" \"c d.mp3\"", {"a b.mp3", "c d.mp3"}},
                    NamesCase{"TabsAndBlanksBetweenNames", "\t a.mp3 \t b.mp3  ", {"a.mp3", "b.mp3"}},
                    NamesCase{"ANameEndsAtItsClosingQuote", " \"x\"y.mp3\"", {"x", "y.mp3", ""}},
                    NamesCase{"AnUnclosedQuoteRunsToTheEnd", " \"a.mp3\" \"open", {"a.mp3", "open"}},
                    NamesCase{"AnEmptyQuotedName", " \"\" b", {"", "b"}},
                    NamesCase{"SpecialCharactersInsideQuotes", " \"a&b|c<d>e^f\" x", {"a&b|c<d>e^f", "x"}},
                    NamesCase{"RedirectionToNul", " kalvo.bat > nul", {"kalvo.bat"}, true},
                    NamesCase{"RedirectionToNulInCapitals", " kalvo.bat >NUL", {"kalvo.bat"}, true},
                    NamesCase{"RedirectionToNulWithoutBlanks", " kalvo.bat>nul", {"kalvo.bat"}, true},
                    NamesCase{"ANameAfterTheRedirection", " a>nul b", {"a", "b"}, true},
                    NamesCase{"ARedirectionInQuotesIsAName", " \"x > y\" > nul \"z\"", {"x > y", "z"}, true},
                    NamesCase{"LongRunsOfBlanks", std::string(40, ' ') + "\"long\"" + std::string(40, ' ') + "tail",
                              {"long", "tail"}},
                    NamesCase{"RedirectionToNulxIsRefused", " a > nulx", {}, false, true},
                    NamesCase{"RedirectionToAFileIsRefused", " a > file", {}, false, true},
                    NamesCase{"AppendingRedirectionIsRefused", " a >> nul", {}, false, true},
                    NamesCase{"ACommandChainIsRefused", " a & b", {}, false, true},
                    NamesCase{"APipeIsRefused", " a | b", {}, false, true},
                    NamesCase{"InputRedirectionIsRefused", " a < b", {}, false, true},
                    NamesCase{"ACaretEscapeIsRefused", " a^&b", {}, false, true}),
    [](const testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

TEST(SplitCommand, WordRestAndSilence) {
  // Blanks and "@" are skipped in turn, so both "@" go and text begins at REN. The views point
  // into a string literal and so outlive the call.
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
  // With no word left the index equals the line's size, where substr gives an empty view instead
  // of throwing.
  EXPECT_TRUE(SplitCommand(" \t ").text.empty());
  EXPECT_TRUE(SplitCommand("@").text.empty());
}

TEST(ExpandPercents, OnlyDoublePercentChanges) {
  EXPECT_EQ(ExpandPercents("a%%b"), "a%b");
  // The first two signs become one, and the third, having no partner, is copied as it is: two
  // remain.
  EXPECT_EQ(ExpandPercents("%%%"), "%%");
  EXPECT_EQ(ExpandPercents("x%y%%z%%"), "x%y%z%");
  // With no "%%" the view overload gives back its input, which the string overload then copies.
  EXPECT_EQ(ExpandPercents("50%off %PATH% %1 !X!"), "50%off %PATH% %1 !X!");
}

TEST(FindCommand, AnyLetterCaseNothingElse) {
  ASSERT_NE(FindCommand("REN"), nullptr);
  // Both spellings must lead to the same handler.
  EXPECT_EQ(FindCommand("Rename")->run, FindCommand("ren")->run);
  EXPECT_EQ(FindCommand("ECHO")->name, "echo");
  EXPECT_EQ(FindCommand("renx"), nullptr);
  EXPECT_EQ(FindCommand("re"), nullptr);
  EXPECT_EQ(FindCommand("copy"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
}

}  // namespace
}  // namespace sonvia_cmd
