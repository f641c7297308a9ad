#include "toolbox/drives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/path_rules.h"
#include "platform/virtual/console.h"
#include "platform/virtual/file_faults.h"
#include "platform/virtual/memory.h"
#include "platform/virtual/volume.h"
#include "platform/volume.h"
#include "tests/support/test_support.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedStandardInput;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

const bool kPosix = platform::kPathRules.separator == '/';

TEST(FreeMemKBTest, KilobytesOfTheFreeHeapWithin16Bits) {
  struct Case {
    int64_t free_bytes;
    uint16_t kb;
  } cases[] = {
      {10240, 10},
      {0, 64},                    // (0 + 65536) / 1024
      {1023, 0},
      {1024, 1},
      {64 * 1024 * 1024 - 1, 65535},
      {64 * 1024 * 1024, 65535},  // 64 MB and more: the largest figure
      {5LL << 40, 65535},
      {-1, 63},                   // 65535 / 1024, truncated
      {-65536, 0},
      {-1LL << 40, static_cast<uint16_t>(-2097088)},  // taken as the lowest 32-bit figure
  };
  platform::ScopedFixedFreeHeap heap;
  for (const Case& c : cases) {
    heap->Set(c.free_bytes);
    EXPECT_EQ(FreeMemKB(), c.kb) << c.free_bytes;
  }
}

TEST(DiskKBTest, KilobytesRoundedUpWithin31Bits) {
  struct Case {
    int64_t bytes;
    int32_t kb;
  } cases[] = {
      {1025, 2},
      {1, 1},
      {1024, 1},
      {0, 0},
      {-1, 0},                                 // a failed query
      {(1LL << 31) - 1024, 2097151},
      {(1LL << 31) - 1023, 2097152},           // 32 bits would turn negative here
      {2147483647LL * 1024, 2147483647},
      {2147483647LL * 1024 + 1, 2147483647},   // more than 2 TB: the largest figure
      {5LL << 40, 2147483647},                 // 5 TB
      {INT64_MAX, 2147483647},
  };
  platform::ScopedFixedVolume volume;
  for (const Case& c : cases) {
    volume->Set(platform::VolumeFigures{c.bytes, 7 * 1024});
    EXPECT_EQ(DiskFreeKB(), c.kb) << c.bytes;
    EXPECT_EQ(DiskSizeKB(), 7) << c.bytes;
    volume->Set(platform::VolumeFigures{7 * 1024, c.bytes});
    EXPECT_EQ(DiskSizeKB(), c.kb) << c.bytes;
    EXPECT_EQ(DiskFreeKB(), 7) << c.bytes;
  }
}

// The real volume, against what df says of it: the size exactly, the free space
// (size less used, which counts the blocks kept for the superuser as free) within
// what other programs may write meanwhile.
TEST(DiskKBTest, TheRealVolumeOfTheCurrentDirectory) {
  const int32_t size = DiskSizeKB(), free = DiskFreeKB();
  EXPECT_GT(size, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, size);
#ifndef _WIN32
  const testing_support::RunResult df = testing_support::Run("/bin/sh", {"-c", "df -P -k . | tail -n 1"});
  ASSERT_EQ(df.exit_code, 0) << df.err;
  std::istringstream fields(df.out);
  std::string filesystem;
  int64_t df_size = 0, df_used = 0;
  ASSERT_TRUE(fields >> filesystem >> df_size >> df_used) << df.out;
  EXPECT_EQ(size, std::min<int64_t>(df_size, INT32_MAX));
  if (df_size < INT32_MAX) {
    EXPECT_NEAR(free, df_size - df_used, std::max<int64_t>(df_size / 100, 65536));
  }
#endif
}

class CurrentDriveTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(CurrentDriveTest, RootNumberAndDirectoryText) {
  struct Case {
    std::string what;
    std::string dir;
    std::string root, text;
    int16_t number;
  };
  std::vector<Case> cases;
  if (kPosix) {
    cases = {{"the root", "/", "/", "/Root", 0}, {"a folder", dir_.path(), "/", dir_.path(), 0}};
  } else {
    std::filesystem::create_directories("C:\\WORK");
    cases = {{"the root of C", "C:\\", "C:\\", "C:\\Root", 3},
             {"a folder on C", "C:\\WORK", "C:\\", "C:\\WORK", 3},
             // The letter as the system keeps it, not upper-cased: 'c' is 99.
             {"a lower-case drive letter", "c:\\WORK", "c:\\", "c:\\WORK", 99 - 64}};
    if (std::filesystem::is_directory("Z:\\")) cases.push_back({"the root of Z", "Z:\\", "Z:\\", "Z:\\Root", 26});
  }
  for (const Case& c : cases) {
    ScopedCurrentDir in(c.dir);
    EXPECT_EQ(CurrentDriveRoot(), c.root) << c.what;
    EXPECT_EQ(CurrentDirText(), c.text) << c.what;
    EXPECT_EQ(CurrentDriveNumber(), c.number) << c.what;
  }
}

TEST(IsShortFileNameTest, LengthPointAndCharacters) {
  struct Case {
    const char* name;
    bool is_short;
  } cases[] = {
      {"README.TXT", true},
      {"readme.txt", true},
      {"MY FILE.TXT", true},      // becomes MYFILE.TXT
      {"FILE1.TXT", false},       // a digit
      {"ABCDEFGHI", true},        // 9 letters without a point
      {"ABCDEFGHIJ", false},
      {"ABCDEFGH.TXT", true},
      {"ABCDEFGHI.TX", false},    // the point at position 10
      {"ABCDEFGH.", true},        // the point at position 9
      {"A.BCDEFGHIJK", true},     // 12 characters
      {"A.BCDEFGHIJKL", false},   // 13
      {"A-B.TXT", false},
      {"", false},
      {"   ", false},
      {".", true},
      {"A.B.C", true},            // further points are allowed
      {"\x84\x94\x81_[~.\xff", true},  // bytes from 91 to 255 and the umlauts
      {"A@B", false},             // 64 is below 65
      {"  A  B  C  ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsShortFileName(c.name), c.is_short) << "'" << c.name << "'";
}

// The open routines and the deletion, in a scratch directory of their own.
class FileRoutinesTest : public ::testing::Test {
 protected:
  void SetUp() override { LastIoError(); }
  void TearDown() override { LastIoError(); }
  ScopedTempDir dir_;
  ScopedCurrentDir in_{dir_.path()};
};

TEST_F(FileRoutinesTest, OpenForReadingTakesTheFirst65Characters) {
  const std::string name65(65, 'n');
  WriteFile(dir_ / name65, "first line\r\n");
  platform::TextFile file;
  EXPECT_TRUE(OpenForReading(file, name65 + "12345"));
  EXPECT_EQ(file.name(), name65);
  EXPECT_EQ(file.ReadLine(), "first line");
  file.Close();
  EXPECT_EQ(LastIoError(), 0);
}

TEST_F(FileRoutinesTest, OpenForReadingFailsAndClearsTheError) {
  WriteFile(dir_ / "there.txt", "x\r\n");
  MakeDir(dir_ / "folder");
  for (const char* name : {"missing.txt", "folder"}) {
    platform::TextFile file;
    EXPECT_FALSE(OpenForReading(file, name)) << name;
    EXPECT_FALSE(file.IsOpen()) << name;
    EXPECT_EQ(LastIoError(), 0) << name;
  }
  platform::TextFile file;
  platform::RaiseIoError(4);  // an earlier error, still pending: the open is skipped
  EXPECT_FALSE(OpenForReading(file, "there.txt"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(LastIoError(), 0);
}

TEST_F(FileRoutinesTest, TheEmptyNameOpensStandardInput) {
  WriteFile(dir_ / "typed.txt", "from stdin\r\nmore\r\n");
  ScopedStandardInput input(dir_ / "typed.txt");
  platform::TextFile text;
  ASSERT_TRUE(OpenForReading(text, ""));
  EXPECT_EQ(text.ReadLine(), "from stdin");
  text.Close();
  platform::ByteFile bytes;
  ASSERT_TRUE(OpenFileShared(bytes, ""));
  bytes.Close();
}

TEST_F(FileRoutinesTest, OpenFileSharedTriesTwiceAndForgetsOldErrors) {
  WriteFile(dir_ / "data.bin", "abc");
  struct Case {
    const char* what;
    std::string name;
    int open_fault;  // the open that fails (0: none); -1: every open
    bool open;
  } cases[] = {
      {"a plain open", "data.bin", 0, true},
      {"the second attempt", "data.bin", 1, true},
      {"both attempts failing", "data.bin", -1, false},
      {"a missing file", "missing.bin", 0, false},
  };
  for (const Case& c : cases) {
    platform::ScopedFileFaults faults;
    if (c.open_fault != 0)
      faults->Plan(platform::FileOperation::kOpen, 1, platform::dos::kSharingViolation, c.open_fault < 0);
    platform::RaiseIoError(6);  // left over from earlier: thrown away
    platform::ByteFile file;
    EXPECT_EQ(OpenFileShared(file, c.name), c.open) << c.what;
    EXPECT_EQ(file.IsOpen(), c.open) << c.what;
    EXPECT_EQ(LastIoError(), 0) << c.what;
    if (c.open) {
      char got[3];
      EXPECT_EQ(file.Read(got, 3), 3u) << c.what;
      file.Close();
    }
  }
}

#ifdef _WIN32
// The first attempt lets others read but not write: while the file is open, nobody
// can open it for writing.
TEST_F(FileRoutinesTest, OpenFileSharedKeepsWritersOutWhenItCan) {
  WriteFile(dir_ / "data.bin", "abc");
  platform::ByteFile file;
  ASSERT_TRUE(OpenFileShared(file, dir_ / "data.bin"));
  platform::TextFile writer;
  writer.Assign(dir_ / "data.bin");
  writer.Rewrite();
  EXPECT_NE(LastIoError(), 0);
  EXPECT_FALSE(writer.IsOpen());
  platform::TextFile reader;  // readers are welcome
  reader.Assign(dir_ / "data.bin");
  reader.Reset();
  EXPECT_EQ(LastIoError(), 0);
  reader.Close();
  file.Close();
  EXPECT_EQ(testing_support::ReadFile(dir_ / "data.bin"), "abc");
}

// A file someone writes can be had only by letting others write too: the second attempt.
TEST_F(FileRoutinesTest, OpenFileSharedReadsAFileSomeoneWrites) {
  platform::TextFile writer;
  writer.Assign(dir_ / "busy.txt");
  writer.Rewrite();
  ASSERT_EQ(LastIoError(), 0);
  platform::ByteFile file;
  EXPECT_TRUE(OpenFileShared(file, dir_ / "busy.txt"));
  file.Close();
  writer.Close();
}
#endif

TEST_F(FileRoutinesTest, ForceDeleteFileTakesReadOnlyFilesToo) {
  std::vector<uint8_t> attributes = {platform::kAttrReadOnly, platform::kAttrArchive};
  if (!kPosix) {
    attributes.push_back(platform::kAttrHidden);
    attributes.push_back(platform::kAttrSystem);
    attributes.push_back(platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem);
  }
  for (const uint8_t attr : attributes) {
    const std::string name = dir_ / "song.mp3";
    WriteFile(name, "x");
    platform::SetAttributes(name, attr);
    ASSERT_EQ(LastDosError(), 0) << int(attr);
    platform::SetDosError(99);
    ForceDeleteFile(name);
    EXPECT_EQ(LastIoError(), 0) << int(attr);
    EXPECT_EQ(LastDosError(), 0) << int(attr);
    EXPECT_FALSE(std::filesystem::exists(name)) << int(attr);
  }
}

#ifndef _WIN32
// A symbolic link is deleted as itself; nothing is changed through it, so the file it
// points to keeps its permissions.
TEST_F(FileRoutinesTest, ForceDeleteFileDeletesALinkAndLeavesItsTarget) {
  WriteFile(dir_ / "target.mp3", "x");
  ASSERT_EQ(chmod((dir_ / "target.mp3").c_str(), 0444), 0);
  ASSERT_EQ(symlink("target.mp3", (dir_ / "link.mp3").c_str()), 0);
  ASSERT_EQ(symlink("gone.mp3", (dir_ / "dangling.mp3").c_str()), 0);
  for (const char* link : {"link.mp3", "dangling.mp3"}) {
    platform::SetDosError(99);
    ForceDeleteFile(link);
    EXPECT_EQ(LastIoError(), 0) << link;
    EXPECT_EQ(LastDosError(), 0) << link;  // a link has no attributes to clear
    EXPECT_FALSE(std::filesystem::is_symlink(dir_ / link)) << link;
  }
  struct stat st{};
  ASSERT_EQ(stat((dir_ / "target.mp3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}
#endif

TEST_F(FileRoutinesTest, ForceDeleteFileLeavesItsFailuresForTheCaller) {
  ForceDeleteFile("missing.mp3");
  EXPECT_EQ(LastDosError(), 2);  // the attributes could not be cleared
  EXPECT_EQ(LastIoError(), 2);   // nor the file erased

  WriteFile(dir_ / "kept.mp3", "x");
  platform::SetAttributes(dir_ / "kept.mp3", platform::kAttrReadOnly);
  platform::RaiseIoError(4);  // pending on entry: the erase is held back, the old error stays
  ForceDeleteFile("kept.mp3");
  EXPECT_EQ(LastIoError(), 4);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "kept.mp3"));
  platform::DirSearch search;
  ASSERT_TRUE(search.First("kept.mp3", platform::kAttrAnyFile));
  EXPECT_FALSE(search.entry().attr & platform::kAttrReadOnly);  // cleared all the same
}

// The prompt on a virtual console, with the program's arguments set for the test.
class AskOutputFileNameTest : public FileRoutinesTest {
 protected:
  ~AskOutputFileNameTest() override { platform::SetProgramArguments(std::nullopt); }
  // An empty screen of 80 x 25 for the next call (the one before goes first, so the
  // console of the test program comes back at the end).
  platform::VirtualConsole& FreshConsole() {
    console_.reset();
    return *console_.emplace(80, 25);
  }

 private:
  std::optional<platform::ScopedVirtualConsole> console_;
};

TEST_F(AskOutputFileNameTest, TakesAnExistingFirstArgumentOrAsks) {
  WriteFile(dir_ / "out.txt", "x");
  WriteFile(dir_ / std::string(65, 'L'), "x");
  WriteFile(dir_ / std::string(70, 'L'), "x");
  WriteFile(dir_ / std::string(70, 'M'), "x");  // its first 65 characters name nothing
  MakeDir(dir_ / "folder");
  const std::string prompt = "Name der auszugebenden Datei: ";
  const std::string error = "   Fehler : nicht gefunden: ";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string typed;
    std::string result;
    std::vector<std::string> rows;  // the screen's first rows afterwards, trailing blanks aside
  } cases[] = {
      {"an existing first argument", {"out.txt", "other"}, "", "out.txt", {""}},
      {"a missing first argument", {"gone.txt"}, "out.txt\r", "out.txt", {prompt + "out.txt", ""}},
      {"no argument", {}, "out.txt\r", "out.txt", {prompt + "out.txt", ""}},
      {"an empty entry", {}, "\r", "", {prompt, error, ""}},
      {"a missing name", {}, "nowhere.txt\r", "", {prompt + "nowhere.txt", error + "nowhere.txt", ""}},
      {"a name that cannot be read", {"folder"}, "", "", {error + "folder", ""}},
      {"a long entry", {}, std::string(70, 'L') + "\r", std::string(65, 'L'),
       {prompt + std::string(50, 'L'), std::string(15, 'L'), ""}},
      {"the end of input", {}, "", "", {prompt, error, ""}},  // as an empty entry, a line lower
      {"a long first argument: its first 65 characters", {std::string(70, 'L')}, "", std::string(65, 'L'), {""}},
      {"a long first argument whose first 65 characters name nothing", {std::string(70, 'M')}, "", "",
       {error + std::string(52, 'M'), std::string(13, 'M'), ""}},
  };
  for (const Case& c : cases) {
    platform::VirtualConsole& console = FreshConsole();
    console.QueueKeys(c.typed);
    platform::SetProgramArguments(c.arguments);
    EXPECT_EQ(AskOutputFileName(), c.result) << c.what;
    for (std::size_t row = 0; row < c.rows.size(); ++row) {
      const std::string& expected = c.rows[row];
      EXPECT_EQ(console.model().RowText(static_cast<int>(row) + 1), expected.substr(0, expected.find_last_not_of(' ') + 1))
          << c.what << ", row " << row + 1;
    }
    if (!c.arguments.empty() && c.result == c.arguments[0]) {
      EXPECT_EQ(console.output(), "") << c.what;  // no prompt, nothing written
    }
    EXPECT_EQ(LastIoError(), 0) << c.what;
  }
}

// Its check opens the file; nothing of it is left open afterwards.
TEST_F(AskOutputFileNameTest, LeavesNoFileOpen) {
  FreshConsole();
  WriteFile(dir_ / "out.txt", "x");
  platform::SetProgramArguments(std::vector<std::string>{"out.txt"});
#ifdef _WIN32
  ASSERT_EQ(AskOutputFileName(), "out.txt");
  platform::EraseFile("out.txt");  // fails while a handle is open
  EXPECT_EQ(LastIoError(), 0);
#else
  const auto open_files = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) count += entry.exists() ? 1 : 0;
    return count;
  };
  const int before = open_files();
  ASSERT_EQ(AskOutputFileName(), "out.txt");
  EXPECT_EQ(open_files(), before);
#endif
}

}  // namespace
}  // namespace toolbox
