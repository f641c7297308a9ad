#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/ascii.h"
#include "platform/code_pages.h"
#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/utf16.h"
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

// Entries named like a name regardless of case, each once, the exact one first;
// entries that differ otherwise are not among them.
TEST_F(FilesTest, EntriesNamedLikeANameAreFoundInAnyLetterCase) {
  ScopedTempDir dir;
  ScopedCurrentDir in(dir.path());
  EXPECT_EQ(EntriesNamedLike("Kalvo.Bat"), std::vector<std::string>{});
  WriteFile("KALVO.BAT", "");
  WriteFile("Kalvo.Bat.old", "");
  WriteFile("xKalvo.Bat", "");
  MakeDir("other");
  EXPECT_EQ(EntriesNamedLike("Kalvo.Bat"), std::vector<std::string>{"KALVO.BAT"});
#ifndef _WIN32
  // Where names keep their case, several can be there, the exact one first; a name
  // of many letters is found by comparing names.
  WriteFile("Kalvo.Bat", "");
  WriteFile("kalvo.bat", "");
  std::vector<std::string> found = EntriesNamedLike("Kalvo.Bat");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], "Kalvo.Bat");
  std::sort(found.begin() + 1, found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Kalvo.Bat", "KALVO.BAT", "kalvo.bat"}));
  WriteFile("A Long Name Of Many Letters.txt", "");
  WriteFile("a long name of many letters.TXT", "");
  found = EntriesNamedLike("a long name of many letters.txt");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"A Long Name Of Many Letters.txt", "a long name of many letters.TXT"}));
#endif
}

// Every name of a directory, once, without "." and "..", as names are carried
// inside (UTF-8 on Windows too); on Windows each entry's short name as well, where it
// has one of its own: a script may name a file by it.
TEST_F(FilesTest, ForEachNameListsADirectoryOnce) {
  ScopedTempDir dir;
  const std::string cyrillic = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3";  // Кино.mp3
  testing_support::Populate(dir.path(),
                            {{"a.mp3", ""}, {"sub/", ""}, {"sub/inner.mp3", ""}, {".hidden", ""}, {cyrillic, ""}});
  std::vector<std::string> names;
  EXPECT_TRUE(ForEachName(dir.path() + "/", [&](std::string_view name) { names.emplace_back(name); }));
  std::vector<std::string> expected{".hidden", "a.mp3", "sub", cyrillic};
#ifdef _WIN32
  for (const std::string& name : {std::string(".hidden"), std::string("a.mp3"), std::string("sub"), cyrillic}) {
    const std::optional<std::u16string> short_path = ShortPathName(Utf16FromUtf8(dir / name));
    ASSERT_TRUE(short_path.has_value()) << name;
    std::string short_name = Utf8FromUtf16(*short_path);
    short_name.erase(0, short_name.find_last_of("\\/") + 1);
    if (name == cyrillic) {
      EXPECT_NE(short_name, name) << "a name in Cyrillic letters has a short one of its own";
    }
    if (!EqualsIgnoringAsciiCase(short_name, name)) expected.push_back(short_name);
  }
#endif
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(ForEachName(dir.path() + "/missing/", [&](std::string_view) { ADD_FAILURE(); }));
}

// A directory as the interpreter finds it: the same identity by every name of it; a
// part in another letter case where names keep their case; nothing for no directory.
TEST_F(FilesTest, FindDirectoryGivesOneIdentityForEveryNameOfIt) {
  ScopedTempDir dir;
  ScopedCurrentDir in(dir.path());
  testing_support::Populate(dir.path(), {{"Sub/Deeper/", ""}, {"file.mp3", ""}});
  const std::optional<FoundDirectory> sub = FindDirectory("Sub/");
  ASSERT_TRUE(sub.has_value());
  const std::optional<FoundDirectory> again = FindDirectory("Sub/Deeper/../");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->identity, sub->identity);
  const std::optional<FoundDirectory> here = FindDirectory("");
  ASSERT_TRUE(here.has_value());
  EXPECT_NE(here->identity, sub->identity);
  const std::optional<FoundDirectory> other_case = FindDirectory("SUB/deeper/");
  ASSERT_TRUE(other_case.has_value());
  EXPECT_EQ(other_case->identity, FindDirectory("Sub/Deeper/")->identity);
  EXPECT_FALSE(FindDirectory("missing/").has_value());
  EXPECT_FALSE(FindDirectory("file.mp3/").has_value());
}

// The names of a batch line as the interpreter takes them.
TEST_F(FilesTest, PathAsInterpretedSplitsWhereTheInterpreterDoes) {
  InterpretedPath path;
  PathAsInterpreted("sub/dir/a b.mp3", path);
  EXPECT_EQ(path.directory, "sub/dir/");
  EXPECT_EQ(path.name, "a b.mp3");
  PathAsInterpreted("a.mp3", path);
  EXPECT_EQ(path.directory, "");
  EXPECT_EQ(path.name, "a.mp3");
#ifdef _WIN32
  PathAsInterpreted("C:\\Music\\x.mp3. ", path);
  EXPECT_EQ(path.directory, "C:\\Music\\");
  EXPECT_EQ(path.name, "x.mp3");  // trailing blanks and dots dropped, as Win32 does
  PathAsInterpreted("C:x.mp3", path);
  EXPECT_EQ(path.directory, "C:");
#else
  PathAsInterpreted("C:\\Music\\x.mp3 ", path);
  EXPECT_EQ(path.directory, "");  // a backslash is part of a name here
  EXPECT_EQ(path.name, "C:\\Music\\x.mp3 ");
#endif
}

}  // namespace
}  // namespace platform
