// The form of a ren line and the doubling of %: what the scan writes is what the
// read-back after the run takes apart again.
#include "tool/batch_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tool/convert.h"

namespace tool {
namespace {

struct SplitCase {
  const char* name;
  std::string line;
  std::optional<std::pair<std::string, std::string>> names;  // nullopt: no ren line
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, TakesApartWhatRenameLineWrites) {
  const SplitCase& c = GetParam();
  const std::optional<QuotedNames> split = SplitRenameLine(c.line);
  EXPECT_EQ(IsRenameLine(c.line), c.names.has_value());
  ASSERT_EQ(split.has_value(), c.names.has_value());
  if (!split) return;
  EXPECT_EQ(split->path, c.names->first);
  EXPECT_EQ(split->new_name, c.names->second);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitTable,
    testing::Values(SplitCase{"Plain", "ren \"a.mp3\" \"A - B.mp3\"", std::pair<std::string, std::string>{"a.mp3", "A - B.mp3"}},
                    SplitCase{"PercentsStayDoubled", "ren \"50%%.mp3\" \"100%% - X.mp3\"",
                              std::pair<std::string, std::string>{"50%%.mp3", "100%% - X.mp3"}},
                    SplitCase{"BothEmpty", "ren \"\" \"\"", std::pair<std::string, std::string>{"", ""}},
                    SplitCase{"BlanksInside", "ren \" a \" \" b \"", std::pair<std::string, std::string>{" a ", " b "}},
                    SplitCase{"QuoteInTheNewName", "ren \"a\" \"b\"c\"", std::nullopt},
                    SplitCase{"ThirdName", "ren \"a\" \"b\" \"c\"", std::nullopt},
                    SplitCase{"NoBlankBetween", "ren \"a\"\"b\"", std::nullopt},
                    SplitCase{"NoClosingQuote", "ren \"a\" \"b", std::nullopt},
                    SplitCase{"OtherCommand", "del \"a\" \"b\"", std::nullopt},
                    SplitCase{"CapitalRen", "REN \"a\" \"b\"", std::nullopt},
                    SplitCase{"TooShort", "ren \"\" \"", std::nullopt},
                    SplitCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Every byte, and % in every place and every run length: doubling and undoing give the
// name back, for bytes and UTF-16 units alike, and the written form reads as the
// name through the same call the read-back uses.
TEST(BatchTextTest, DoublingAndUndoingGiveEveryNameBack) {
  std::vector<std::string> names;
  for (int b = 0; b < 256; ++b) names.push_back("x" + std::string(1, static_cast<char>(b)) + "y");
  for (std::size_t run = 1; run <= 5; ++run)
    for (const std::string& around : {std::string(), std::string("a")})
      names.push_back(around + std::string(run, '%') + around);
  names.push_back("%a%b%%c%");
  std::string name;
  std::u16string wide_name;
  for (const std::string& original : names) {
    const std::string text = BatchTextOfName(std::string_view(original));
    EXPECT_EQ(text.size(), original.size() + static_cast<std::size_t>(std::count(original.begin(), original.end(), '%')));
    std::string written(text.size(), '\0');
    EXPECT_EQ(DoublePercents(std::string_view(original), written.data()), written.data() + written.size());
    EXPECT_EQ(written, text);
    NameOfBatchText(std::string_view(text), name);
    EXPECT_EQ(name, original) << text;
    const std::u16string wide(original.begin(), original.end());
    NameOfBatchText(std::u16string_view(BatchTextOfName(std::u16string_view(wide))), wide_name);
    EXPECT_EQ(wide_name, wide) << text;
  }
}

// The ren line the conversion writes reads back as its path and new name.
TEST(BatchTextTest, TheConversionsRenLineReadsBackAsItsNames) {
  const std::optional<std::string> line =
      RenameLine("#EXTINF:1,100% Pure - Song", "50%off.mp3", ConvertOptions{});
  ASSERT_TRUE(line.has_value());
  const std::optional<QuotedNames> split = SplitRenameLine(*line);
  ASSERT_TRUE(split.has_value()) << *line;
  std::string path, new_name;
  NameOfBatchText(split->path, path);
  NameOfBatchText(split->new_name, new_name);
  EXPECT_EQ(path, "50%off.mp3");
  EXPECT_EQ(new_name, "100% Pure - Song.mp3");
}

}  // namespace
}  // namespace tool
