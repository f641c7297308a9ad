/*
 * Runs directory search, the change of current directory and the making of absolute paths against
 * real files in a temporary folder. The search tests call First once and Next until it fails, then
 * judge the names, the attributes or DosError. The current-directory tests read the pending I/O
 * error instead, which stays until it is taken.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Gathers the names and sorts them, as the search promises no order. A failed First gives an empty
// list, with its reason left in DosError.
std::vector<std::string> Search(const std::string& pattern, uint8_t mask) {
  std::vector<std::string> names;
  DirSearch s;
  for (bool ok = s.First(pattern, mask); ok; ok = s.Next()) names.push_back(s.entry().name);
  std::sort(names.begin(), names.end());
  return names;
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "My Music");
    MakeDir(dir_ / "Rock");
    WriteFile(dir_ / "song.mp3", "x");
    WriteFile(dir_ / "list.m3u", "x");
  }
  std::string Pattern(const std::string& name) const { return dir_ / name; }
  ScopedTempDir dir_;
};

TEST_F(DirSearchTest, PlainFilesAlwaysMatchDirectoriesOnlyWithTheirBit) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(Search(Pattern("*.*"), 0), (Names{"list.m3u", "song.mp3"}));
  // The directory bit can bring in "." and ".." too, so the four names are looked for one by one
  // instead of comparing the whole list.
  const Names with_dirs = Search(Pattern("*.*"), kAttrDirectory);
  for (const char* name : {"My Music", "Rock", "list.m3u", "song.mp3"})
    EXPECT_NE(std::find(with_dirs.begin(), with_dirs.end(), name), with_dirs.end()) << name;
  EXPECT_EQ(Search(Pattern("*.m3u"), kAttrAnyFile), (Names{"list.m3u"}));
  EXPECT_EQ(Search(Pattern("s?ng.*"), kAttrAnyFile), (Names{"song.mp3"}));
}

TEST_F(DirSearchTest, EntriesCarryTheirAttributes) {
  DirSearch s;
  ASSERT_TRUE(s.First(Pattern("Rock"), kAttrAnyFile));
  EXPECT_TRUE(s.entry().attr & kAttrDirectory);
  EXPECT_EQ(s.entry().name, "Rock");
  // A second First on the same object starts a new search. The pattern names one file, so Next
  // runs out at once with 18.
  ASSERT_TRUE(s.First(Pattern("song.mp3"), kAttrAnyFile));
  EXPECT_FALSE(s.entry().attr & kAttrDirectory);
  EXPECT_FALSE(s.Next());
  EXPECT_EQ(DosError(), 18);
}

TEST_F(DirSearchTest, NothingFoundSetsTheDosError) {
  DirSearch s;
  // A wildcard without a match need only give some error; a plain name gives 2, and a missing
  // directory gives 3 with or without a wildcard.
  EXPECT_FALSE(s.First(Pattern("*.wav"), kAttrAnyFile));
  EXPECT_NE(DosError(), 0);
  EXPECT_FALSE(s.First(Pattern("missing.mp3"), kAttrAnyFile));
  EXPECT_EQ(DosError(), 2);
  EXPECT_FALSE(s.First(dir_ / "nodir/*.*", kAttrAnyFile));
  EXPECT_EQ(DosError(), 3);
  EXPECT_FALSE(s.First(dir_ / "nodir/missing.mp3", kAttrAnyFile));
  EXPECT_EQ(DosError(), 3);
}

#ifndef _WIN32
// In MaskAdmits a hidden directory, 0x12, against the mask 0x10 leaves 0x02 over and is refused,
// while kAttrAnyFile leaves nothing over.
TEST_F(DirSearchTest, DotNamesAreHiddenOnPosix) {
  MakeDir(dir_ / ".cache");
  WriteFile(dir_ / ".secret", "x");
  const auto dirs = Search(Pattern("*.*"), kAttrDirectory);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), ".cache"), 0);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), ".secret"), 0);
  EXPECT_EQ(std::count(dirs.begin(), dirs.end(), "."), 1);  // "." and ".." are not hidden
  const auto all = Search(Pattern("*.*"), kAttrAnyFile);
  EXPECT_EQ(std::count(all.begin(), all.end(), ".cache"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), ".secret"), 1);
}
#endif

// The search without the read-only bit gives every entry the full search gives, with
// the same attributes but that bit, for every kind of entry a folder holds.
TEST_F(DirSearchTest, WithoutReadOnlyEveryEntryKeepsItsOtherAttributes) {
  MakeDir(dir_ / ".hidden dir");
  WriteFile(dir_ / ".hidden", "x");
  WriteFile(dir_ / "kept.mp3", "x");
  // Mask 0 returns no directories, so this file supplies the read-only entry that the check below
  // needs for that mask.
  SetAttributes(dir_ / "kept.mp3", kAttrReadOnly);
  MakeDir(dir_ / "locked dir");
  SetAttributes(dir_ / "locked dir", kAttrReadOnly | kAttrDirectory);
#ifndef _WIN32
  // Link targets are relative to the link's own folder: "Rock" and "song.mp3" come from SetUp, and
  // "missing" does not exist.
  std::filesystem::create_directory_symlink("Rock", dir_ / "link to dir");
  std::filesystem::create_symlink("song.mp3", dir_ / "link to file");
  std::filesystem::create_symlink("missing", dir_ / "dangling link");
#endif
  using Listed = std::vector<std::pair<std::string, int>>;
  const auto listed = [&](uint8_t mask, SearchDetail detail) {
    Listed entries;
    DirSearch s;
    for (bool ok = s.First(Pattern("*.*"), mask, detail); ok; ok = s.Next())
      entries.emplace_back(s.entry().name, s.entry().attr);
    std::sort(entries.begin(), entries.end());
    return entries;
  };
  for (const uint8_t mask : {uint8_t{0}, kAttrDirectory, kAttrAnyFile}) {
    Listed full = listed(mask, SearchDetail::kAllAttributes);
    bool some_read_only = false;
    // Clears the bit the shorter search leaves out, so 0x21 compares as 0x20. Without
    // some_read_only the comparison could pass with no read-only entry ever listed.
    for (auto& [name, attr] : full) {
      some_read_only = some_read_only || (attr & kAttrReadOnly) != 0;
      attr &= ~kAttrReadOnly;
    }
    EXPECT_TRUE(some_read_only) << "mask " << int(mask);
    EXPECT_EQ(listed(mask, SearchDetail::kWithoutReadOnly), full) << "mask " << int(mask);
  }
  // Read-only entries can resist deletion, so the bit is taken off before dir_ is destroyed. A
  // failed EXPECT above does not skip this.
  SetAttributes(dir_ / "kept.mp3", kAttrArchive);
  SetAttributes(dir_ / "locked dir", kAttrDirectory);
}

class CurrentDirectoryTest : public ::testing::Test {
 protected:
  // A code left pending would make later file operations do nothing and would be read as this
  // test's own error.
  void SetUp() override { TakeIoError(); }
  void TearDown() override { TakeIoError(); }
  ScopedTempDir dir_;
};

TEST_F(CurrentDirectoryTest, ChangeAndReadBack) {
  testing_support::ScopedCurrentDir keep(dir_.path());
  MakeDir(dir_ / "sub");
  ChangeDirectory("sub");
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(AbsolutePath("."), AbsolutePath(dir_ / "sub"));
  ChangeDirectory("..");
  EXPECT_EQ(AbsolutePath(CurrentDirectory()), AbsolutePath(dir_.path()));
}

TEST_F(CurrentDirectoryTest, FailuresLeaveTheDirectoryAndRaiseAnError) {
  testing_support::ScopedCurrentDir keep(dir_.path());
  WriteFile(dir_ / "file", "x");
  const std::string before = CurrentDirectory();
  for (const char* bad : {"", "missing", "file"}) {
    ChangeDirectory(bad);
    // Taking the code also clears it; left pending, it would keep the next round's ChangeDirectory
    // from being tried.
    EXPECT_EQ(TakeIoError(), 3) << "'" << bad << "'";  // path not found
    EXPECT_EQ(CurrentDirectory(), before);
  }
}

TEST(AbsolutePathTest, FoldsDotsAgainstTheCurrentDirectory) {
  const std::string cwd = AbsolutePath(".");
#ifdef _WIN32
  EXPECT_EQ(AbsolutePath("a\\b\\..\\c"), cwd + "\\a\\c");
#else
  // "." drops out and ".." removes "b", leaving "a/c". At the root, cwd already ends in the slash,
  // hence the separate case.
  EXPECT_EQ(AbsolutePath("a/./b/../c"), cwd == "/" ? "/a/c" : cwd + "/a/c");
  EXPECT_EQ(AbsolutePath("/x//y/../z/"), "/x/z");
  EXPECT_EQ(AbsolutePath("/.."), "/");
#endif
}

}  // namespace
}  // namespace platform
