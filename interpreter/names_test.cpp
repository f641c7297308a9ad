// Finding names regardless of letter case, and renaming that never replaces.
#include "interpreter/names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/test_support.h"

namespace sonvia_cmd {
namespace {

namespace ts = testing_support;

class InTempDir : public testing::Test {
 protected:
  ts::ScopedTempDir temp_;
  ts::ScopedCurrentDir cwd_{temp_.path()};
};

TEST_F(InTempDir, ResolveNameExactFirstThenTheOneCaseBlindMatch) {
  ts::MakeDir("Music/Rock");
  ts::WriteFile("Music/Rock/Song.MP3", "S");
  ts::WriteFile("both", "1");
  ts::WriteFile("BOTH", "2");
  ts::WriteFile("Twin", "1");
  ts::WriteFile("tWIN", "2");
  EXPECT_EQ(ResolveName("Music/Rock/Song.MP3"), "Music/Rock/Song.MP3");
  EXPECT_EQ(ResolveName("music/ROCK/song.mp3"), "Music/Rock/Song.MP3");
  EXPECT_EQ(ResolveName("./music/../Music/rock"), "./Music/../Music/Rock");
  EXPECT_EQ(ResolveName("both"), "both");
  EXPECT_EQ(ResolveName("twin"), std::nullopt);  // two candidates: neither is taken
  EXPECT_EQ(ResolveName("missing"), std::nullopt);
  EXPECT_EQ(ResolveName("music/missing"), std::nullopt);
  EXPECT_EQ(ResolveName(""), std::nullopt);
  const std::string absolute = temp_.path() + "/MUSIC/rock/SONG.mp3";
  EXPECT_EQ(ResolveName(absolute), temp_.path() + "/Music/Rock/Song.MP3");
}

// Both ways of renaming refuse an existing name and leave both files as they were.
TEST_F(InTempDir, RenamesNeverReplace) {
  for (auto rename : {RenameNoReplace, LinkThenUnlink}) {
    ts::WriteFile("a", "A");
    ts::WriteFile("b", "B");
    EXPECT_EQ(rename("a", "b"), EEXIST);
    EXPECT_EQ(ts::ReadFile("a"), "A");
    EXPECT_EQ(ts::ReadFile("b"), "B");
    EXPECT_EQ(rename("a", "c"), 0);
    EXPECT_EQ(ts::ReadFile("c"), "A");
    EXPECT_FALSE(ts::ReadFile("a"));
    EXPECT_EQ(rename("gone", "d"), ENOENT);
    std::remove("b");
    std::remove("c");
  }
  ts::MakeDir("dir/in");
  ts::MakeDir("other");
  EXPECT_EQ(RenameNoReplace("dir", "other"), EEXIST);
  EXPECT_EQ(RenameNoReplace("dir", "moved"), 0);
  EXPECT_EQ(ts::ListDir("moved"), std::vector<std::string>{"in/"});
}

}  // namespace
}  // namespace sonvia_cmd
