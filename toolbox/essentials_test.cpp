/*
 * Checks the toolbox's case conversion, title line, existence tests, interpreter call and start-up
 * step by comparing their results with figures worked out by hand or with what the platform
 * reports. Screen width and output come from a virtual console, files from a scratch directory,
 * and the interpreter from a replaced COMSPEC. The pending file error and the DOS code outlive a
 * call, so tests clear or preset them where a leftover value could pass for a result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/virtual/console.h"
#include "tests/support/test_support.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedCurrentDir;
using platform::ScopedVirtualConsole;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

// Puts a virtual console in place for one test.
class WithVirtualConsole : public ::testing::Test {
 protected:
  // The default width lets a fixture be built without arguments, while a derived one can pass its
  // own.
  explicit WithVirtualConsole(int columns = 80) : console_(columns, 25) {}
  ScopedVirtualConsole console_;
};

TEST(CaseConversionTest, UpCaseCharKnowsAsciiAndTheThreeUmlautsOnly) {
  struct Case {
    uint8_t in, up;
  };
  // '`' (96) and '{' (123) are the neighbours of a..z and catch a range that is one too wide. In
  // code page 437/850, 130, 160 and 225 are é, á and ß, which stay as they are.
  const Case cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'{', '{'}, {'`', '`'}, {'1', '1'},
                        {129, 154}, {132, 142}, {148, 153}, {154, 154}, {142, 142},
                        {225, 225}, {130, 130}, {160, 160}, {0, 0}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(UpCaseChar(c.in), c.up) << int(c.in);
}

TEST(CaseConversionTest, LoCaseCharMirrorsUpCaseChar) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<uint8_t>(b);
    // Bytes that UpCaseChar leaves alone are skipped: 'A' stays 'A' there, but LoCaseChar makes it
    // 'a', so the round trip would not hold.
    if (UpCaseChar(c) != c) {
      EXPECT_EQ(LoCaseChar(UpCaseChar(c)), c) << b;
    }
  }
  EXPECT_EQ(LoCaseChar(129), 129);
  EXPECT_EQ(LoCaseChar('@'), '@');
  EXPECT_EQ(LoCaseChar('['), '[');
  EXPECT_EQ(LoCaseChar(154), 129);
}

TEST(CaseConversionTest, UpperCaseStrKeepsTheLength) {
  EXPECT_EQ(UpperCaseStr("music.mp3"), "MUSIC.MP3");
  EXPECT_EQ(UpperCaseStr(""), "");
  // The length 7 is given because a plain literal would end at the NUL. "\x81" stands apart
  // because the b and e after it would be read as further hex digits.
  EXPECT_EQ(UpperCaseStr(std::string("\x81" "ber\x84\0x", 7)), std::string("\x9a" "BER\x8e\0X", 7));
}

using TitleLineTest = WithVirtualConsole;

TEST_F(TitleLineTest, PadsWithHyphensToTheWindowWidthMinusTwo) {
  // With 80 columns the target is 79 - 0 - 1 = 78; the frame and text take 7 + 7 + 4 = 18, which
  // leaves 60 hyphens.
  EXPECT_EQ(TitleLine("Options"), "----=[ Options ]=-" + std::string(60, '-'));
  EXPECT_EQ(TitleLine("").length(), 78u);
}

TEST_F(TitleLineTest, ALongTextGetsNoHyphenAndIsCutAt255) {
  const std::string eighty(80, 'x');
  EXPECT_EQ(TitleLine(eighty), "----=[ " + eighty + " ]=-");
  // 7 + 80 + 4 = 91 is already past the target of 78, so the padding loop never runs.
  EXPECT_EQ(TitleLine(eighty).length(), 91u);
  const std::string text(246, 'y');  // 7 + 246 = 253: the closing " ]=-" is cut to " ]"
  EXPECT_EQ(TitleLine(text), "----=[ " + text + " ]");
  EXPECT_EQ(TitleLine(std::string(255, 'z')).length(), 255u);
}

class NarrowConsoleTest : public WithVirtualConsole {
 protected:
  NarrowConsoleTest() : WithVirtualConsole(40) {}
};

TEST_F(NarrowConsoleTest, FollowsTheConsoleWidth) { EXPECT_EQ(TitleLine("A").length(), 38u); }

class ExistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LastIoError();
    WriteFile(dir_ / "song.mp3", "x");
    WriteFile(dir_ / "list.m3u", "x");
    MakeDir(dir_ / "Music");
  }
  ScopedTempDir dir_;
};

TEST_F(ExistenceTest, FileExistsCountsEveryKindOfEntryButNoWildcards) {
  EXPECT_TRUE(FileExists(Str255(dir_ / "song.mp3")));
  EXPECT_TRUE(FileExists(Str255(dir_ / "Music")));
  EXPECT_FALSE(FileExists(Str255(dir_ / "missing.mp3")));
  // list.m3u matches this pattern, so the search alone would succeed; the wildcard check makes the
  // answer false.
  EXPECT_FALSE(FileExists(Str255(dir_ / "*.m3u")));
  EXPECT_FALSE(FileExists(Str255(dir_ / "song.mp?")));
  EXPECT_FALSE(FileExists(""));
#ifndef _WIN32
  WriteFile(dir_ / ".hidden", "x");
  EXPECT_TRUE(FileExists(Str255(dir_ / ".hidden")));
#endif
}

TEST_F(ExistenceTest, DirectoryExistsGivesTheFullPathAndLeavesTheCurrentDirectory) {
  ScopedCurrentDir in(dir_.path());
  const std::string before = platform::CurrentDirectory();
  Str255 name(".");
  EXPECT_TRUE(DirectoryExists(name));
  EXPECT_EQ(name, before);
  name = "Music";
  EXPECT_TRUE(DirectoryExists(name));
  EXPECT_EQ(name, platform::AbsolutePath(dir_ / "Music"));
  // A file, a missing name and the empty name must each be refused with the caller's text left
  // intact.
  for (const char* not_a_dir : {"song.mp3", "missing", ""}) {
    name = not_a_dir;
    EXPECT_FALSE(DirectoryExists(name)) << not_a_dir;
    EXPECT_EQ(name, not_a_dir);
  }
  EXPECT_EQ(platform::CurrentDirectory(), before);
  EXPECT_EQ(LastIoError(), 0);  // nothing left pending
}

class RunShellCommandTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(RunShellCommandTest, StartsTheInterpreterWithSlashCAndTheCommand) {
  const std::string out = dir_ / "child.txt";
  // The test program acts as its own interpreter: the child inherits the two variables below and
  // writes the arguments it received to the file.
  ScopedEnv comspec("COMSPEC", platform::ProgramFilePath());
  ScopedEnv child("SONVIA_TEST_CHILD", "echo");
  ScopedEnv child_out("SONVIA_TEST_CHILD_OUT", out);
  // Presetting 99 shows that the 0 read afterwards was set by this start.
  platform::SetDosError(99);
  RunShellCommand(R"(move "A B" "A_B")");
  EXPECT_EQ(LastDosError(), 0);
#ifdef _WIN32
  EXPECT_EQ(testing_support::ReadFile(out), "- /C move \"A B\" \"A_B\"\n");
#else
  EXPECT_EQ(testing_support::ReadFile(out), "-\n/C\nmove \"A B\" \"A_B\"\n");
#endif
}

TEST_F(RunShellCommandTest, AMissingInterpreterLeavesCode2) {
  ScopedEnv comspec("COMSPEC", dir_ / "no-such-cmd.exe");
  RunShellCommand("move \"a\" \"b\"");
  EXPECT_EQ(LastDosError(), 2);
}

TEST_F(RunShellCommandTest, AnEmptyCommandStartsNothing) {
  // A start with this interpreter would leave code 2, so 42 survives only if none is attempted.
  ScopedEnv comspec("COMSPEC", dir_ / "no-such-cmd.exe");
  platform::SetDosError(42);
  RunShellCommand("");
  EXPECT_EQ(LastDosError(), 42);  // untouched: no start was tried
}

using StartupTest = WithVirtualConsole;

TEST_F(StartupTest, StartsAFreshLineOnlyWhenTheCursorIsNotInColumnOne) {
  ToolboxStartup();
  EXPECT_EQ(console_->output(), "");
  console_->Write("left mid-line by the shell");
  // Only the recorded output is dropped; the cursor stays mid-line, so the line break seen next is
  // the start-up step's own.
  console_->ClearOutput();
  ToolboxStartup();
  EXPECT_EQ(console_->output(), "\r\n");
  EXPECT_EQ(console_->CursorColumn(), 1);
}

TEST_F(StartupTest, RecordsTheProgramPathAndClearsThePendingError) {
  platform::RaiseIoError(5);
  ToolboxStartup();
  EXPECT_EQ(LastIoError(), 0);
  EXPECT_EQ(ProgramPath, platform::AbsolutePath(platform::ProgramFilePath()));
  EXPECT_FALSE(ProgramPath.empty());
}

}  // namespace
}  // namespace toolbox
