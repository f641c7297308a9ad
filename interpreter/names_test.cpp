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
  std::optional<std::string> ResolveName(const std::string& name) { return names_.Resolve(name); }

  ts::ScopedTempDir temp_;
  ts::ScopedCurrentDir cwd_{temp_.path()};
  Names names_;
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

using Listing = std::vector<std::string>;

// A name taken by another entry in any letter case is refused; the source's own name
// is left alone; its own letter case may change.
TEST_F(InTempDir, RenameRefusesTwinsInLetterCase) {
  ts::WriteFile("a.mp3", "A");
  ts::WriteFile("B.mp3", "B");
  ts::MakeDir("My Music");
  ts::MakeDir("my_music");
  EXPECT_EQ(names_.Rename("a.mp3", "b.mp3"), EEXIST);
  EXPECT_EQ(names_.Rename("a.mp3", "B.MP3"), EEXIST);
  EXPECT_EQ(names_.Rename("My Music", "My_Music"), EEXIST);
  EXPECT_EQ(names_.Rename("a.mp3", "a.mp3"), kOwnName);
  EXPECT_EQ(names_.Rename("A.MP3", "a.mp3"), kOwnName);
  EXPECT_EQ(names_.Rename("c.mp3", "b.mp3"), kSourceMissing);  // missing first, as in cmd.exe
  EXPECT_EQ(ts::ListDir("."), (Listing{"B.mp3", "My Music/", "a.mp3", "my_music/"}));
  EXPECT_EQ(names_.Rename("a.mp3", "A.mp3"), 0);
  EXPECT_EQ(names_.Rename("b.mp3", "b.mp3"), 0);  // found as B.mp3: a change of its letter case
  EXPECT_EQ(ts::ListDir("."), (Listing{"A.mp3", "My Music/", "b.mp3", "my_music/"}));
}

// Twins by Unicode's simple case folding are refused, the one in the way named; a
// name is still found only by ASCII letter case, as cmd.exe's look-up is matched.
TEST_F(InTempDir, UnicodeTwinsAreRefused) {
  ts::WriteFile("\xC3\x89lan - Vital.mp3", "E");
  ts::WriteFile("x.mp3", "X");
  ts::WriteFile("caf\xC9.mp3", "L");  // Latin-1, not UTF-8: only ASCII letters fold
  EXPECT_EQ(names_.Rename("x.mp3", "\xC3\xA9lan - vital.mp3"), EEXIST);
  EXPECT_EQ(names_.Twin(), "\xC3\x89lan - Vital.mp3");
  EXPECT_EQ(names_.Rename("x.mp3", "CAF\xC9.mp3"), EEXIST);
  EXPECT_EQ(names_.Rename("x.mp3", "caf\xE9.mp3"), 0);
  EXPECT_EQ(ResolveName("\xC3\xA9lan - vital.mp3"), std::nullopt);
  EXPECT_EQ(names_.Rename("\xC3\x89lan - Vital.mp3", "\xC3\xA9lan - Vital.mp3"), 0);  // its own letter case
  EXPECT_EQ(ts::ListDir("."), (Listing{"caf\xC9.mp3", "caf\xE9.mp3", "\xC3\xA9lan - Vital.mp3"}));
}

// The directory is read once; what the run renames and removes afterwards, and the
// same directory under another spelling, are seen by the following look-ups.
TEST_F(InTempDir, TheIndexKeepsInStepWithTheRun) {
  ts::MakeDir("Sub");
  ts::WriteFile("Sub/one", "1");
  ts::WriteFile("Sub/two", "2");
  ts::WriteFile("Kalvo.Bat", "K");
  ts::MakeDir("Other");
  ts::WriteFile("Other/x", "X");
  ts::WriteFile("Other/Y", "Y");
  EXPECT_EQ(ResolveName("sub/ONE"), "Sub/one");  // reads . and Sub
  EXPECT_EQ(names_.Rename("Sub/one", "Three"), 0);
  EXPECT_EQ(ResolveName("sub/three"), "Sub/Three");
  EXPECT_EQ(ResolveName("sub/one"), std::nullopt);
  EXPECT_EQ(names_.Rename("./Sub/two", "THREE"), EEXIST);  // another spelling, the same index
  EXPECT_EQ(names_.RemoveFile("Kalvo.Bat"), 0);
  EXPECT_EQ(ResolveName("kalvo.bat"), std::nullopt);
  EXPECT_EQ(names_.RemoveFile("Kalvo.Bat"), ENOENT);
  EXPECT_EQ(names_.Rename("sub/two", "kalvo.BAT"), 0);  // the name is free again
  // Directories renamed by the run: a path through a name they left must not lead to
  // the index of what had that name before.
  EXPECT_EQ(names_.Rename("sub", "Music"), 0);
  EXPECT_EQ(ResolveName("SUB/three"), std::nullopt);
  EXPECT_EQ(names_.Rename("other", "Sub"), 0);
  EXPECT_EQ(names_.Rename("Sub/x", "y"), EEXIST);
  EXPECT_EQ(names_.Rename("Sub/Three", "x"), kSourceMissing);
  EXPECT_EQ(names_.Rename("music/three", "Four"), 0);
  EXPECT_EQ(ts::ListDir("Music"), (Listing{"Four", "kalvo.BAT"}));
  EXPECT_EQ(ts::ListDir("Sub"), (Listing{"Y", "x"}));
}

// Someone else may change the directory after it was read: the name as written still
// wins, and a vanished source is a missing one.
TEST_F(InTempDir, NamesMadeOrRemovedBySomeoneElse) {
  ts::WriteFile("song", "S");
  ts::WriteFile("gone", "G");
  EXPECT_EQ(names_.Rename("SONG", "Song"), 0);  // reads the directory
  ts::WriteFile("late", "L");
  ts::WriteFile("SONG", "2");
  std::remove("gone");
  EXPECT_EQ(names_.Rename("late", "on time"), 0);
  EXPECT_EQ(names_.Rename("SONG", "second"), 0);  // the exact name, not the indexed Song
  EXPECT_EQ(names_.Rename("gone", "x"), kSourceMissing);
  EXPECT_EQ(names_.Rename("GONE", "x"), kSourceMissing);
  EXPECT_EQ(ts::ListDir("."), (Listing{"Song", "on time", "second"}));
  EXPECT_EQ(ts::ReadFile("second"), "2");
}

}  // namespace
}  // namespace sonvia_cmd
