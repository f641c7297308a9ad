#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeIoError(); }
  void TearDown() override { TakeIoError(); }

  // The attributes a directory search reports for `name`; 0xFF when it finds nothing.
  static uint8_t AttributesOf(const std::string& name) {
    DirSearch search;
    return search.First(name, kAttrAnyFile) ? search.entry().attr : 0xFF;
  }

  ScopedTempDir dir_;
};

TEST_F(FilesTest, MakeDirectoryMakesOneLevelAndSaysWhyNot) {
  WriteFile(dir_ / "file", "x");
  MakeDir(dir_ / "there");
  struct Case {
    std::string path;
    uint16_t code;
  } cases[] = {
      {dir_ / "new", 0},
      {dir_ / "there", 5},           // exists already
      {dir_ / "file", 5},            // a file of that name
      {dir_ / "missing/new", 3},     // the level above is missing
      {dir_ / "file/new", 3},        // a file in the way
      {"", 3},
  };
  for (const Case& c : cases) {
    MakeDirectory(c.path);
    EXPECT_EQ(TakeIoError(), c.code) << c.path;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "new"));
  RaiseIoError(42);
  MakeDirectory(dir_ / "held-back");
  EXPECT_EQ(TakeIoError(), 42);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "held-back"));
}

TEST_F(FilesTest, SetAttributesSetsAndClearsReadOnlyAndReportsThroughDosError) {
  const std::string file = dir_ / "song.mp3";
  WriteFile(file, "x");
  RaiseIoError(42);  // attribute changes are not held back by a pending I/O error
  SetAttributes(file, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(DosError(), 0);
  EXPECT_TRUE(AttributesOf(file) & kAttrReadOnly);
  SetAttributes(file, 0);
  EXPECT_EQ(DosError(), 0);
  EXPECT_FALSE(AttributesOf(file) & kAttrReadOnly);
  EXPECT_EQ(TakeIoError(), 42);

  SetAttributes(dir_ / "missing.mp3", 0);
  EXPECT_EQ(DosError(), 2);
  SetAttributes(dir_ / "missing/song.mp3", 0);
  EXPECT_EQ(DosError(), 3);
  SetAttributes("", 0);
  EXPECT_EQ(DosError(), 2);
}

#ifndef _WIN32
// Nothing is changed through a symbolic link: the file it names keeps its permissions.
TEST_F(FilesTest, SetAttributesNeverFollowsASymbolicLink) {
  WriteFile(dir_ / "writable.mp3", "x");
  WriteFile(dir_ / "locked.mp3", "x");
  ASSERT_EQ(chmod((dir_ / "locked.mp3").c_str(), 0444), 0);
  ASSERT_EQ(symlink("writable.mp3", (dir_ / "to-writable").c_str()), 0);
  ASSERT_EQ(symlink("locked.mp3", (dir_ / "to-locked").c_str()), 0);
  ASSERT_EQ(symlink("gone.mp3", (dir_ / "dangling").c_str()), 0);
  const struct {
    const char* what;
    const char* link;
    uint8_t attr;
    uint16_t code;
  } cases[] = {
      {"read-only asked of a link", "to-writable", kAttrReadOnly, 5},
      {"read-only cleared on a link", "to-locked", 0, 0},
      {"a dangling link", "dangling", 0, 0},
  };
  for (const auto& c : cases) {
    SetAttributes(dir_ / c.link, c.attr);
    EXPECT_EQ(DosError(), c.code) << c.what;
  }
  const auto mode = [&](const char* name) {
    struct stat st{};
    return stat((dir_ / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(mode("locked.mp3"), 0444u);
  EXPECT_TRUE(mode("writable.mp3") & S_IWUSR);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.mp3"));
}
#endif

#ifdef _WIN32
TEST_F(FilesTest, SetAttributesTakesHiddenAndSystemOnWindows) {
  const std::string file = dir_ / "song.mp3";
  WriteFile(file, "x");
  SetAttributes(file, kAttrHidden | kAttrSystem);
  EXPECT_EQ(DosError(), 0);
  EXPECT_EQ(AttributesOf(file) & (kAttrHidden | kAttrSystem | kAttrReadOnly), kAttrHidden | kAttrSystem);
  SetAttributes(file, 0);
  EXPECT_EQ(AttributesOf(file) & (kAttrHidden | kAttrSystem), 0);
}
#else
TEST_F(FilesTest, ReadOnlyIsTheOwnersWriteBitAndTheRestStays) {
  const std::string file = dir_ / "song.mp3";
  WriteFile(file, "x");
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_read);
  SetAttributes(file, kAttrReadOnly | kAttrHidden | kAttrSystem);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::group_write | fs::perms::others_read);
  SetAttributes(file, 0);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_read);
}

TEST_F(FilesTest, FullPathFollowsNoLinksAndNeedsTheCurrentDirectory) {
  MakeDir(dir_ / "real/deep");
  std::filesystem::create_directory_symlink(dir_ / "real/deep", dir_ / "link");
  EXPECT_EQ(FullPath(dir_ / "link/.."), dir_.path());  // by the text, not where the link leads
  {
    ScopedCurrentDir in(dir_ / "real/deep");
    EXPECT_EQ(FullPath(""), dir_ / "real/deep");
    std::filesystem::remove(dir_ / "real/deep");
    EXPECT_EQ(FullPath("song.mp3"), std::nullopt);  // the current directory is gone
    EXPECT_EQ(AbsolutePath("song.mp3"), "song.mp3");
    EXPECT_EQ(FullPath("/a/./b"), "/a/b");
    EXPECT_EQ(FullPath("/a/./b/"), "/a/b/");  // a trailing separator stays
    EXPECT_EQ(FullPath("/a/.."), "/");
  }
}
#endif

}  // namespace
}  // namespace platform
