// The command line and the screens of the real sonvia program, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using testing_support::BuildProgram;
using testing_support::RunCaptured;
using testing_support::RunOptions;
using testing_support::ScopedTempDir;

const std::string kStartup =
    "\r\n"
    "----=[ Sonvia 1.70/Win32 - (c) 2001-2026 Sonvia team, sonvia@example.org ]=---\r\n"
    "\r\n";

const std::string kHelp =
    "Usage:    sonvia [-/options] m3u-playlist[.m3u] [-/options]\r\n"
    "\r\n"
    "There are currently two different Sonvia modi:\r\n"
    "- directory renaming (-d), additional options:  -u\r\n"
    "- renameing using M3U play list, additional options:   -f, -s, -u, -v\r\n"
    "- renameing using the MP3 ID3v1 tag  (* future *)\r\n"
    "\r\n"
    "----=[ Options ]=-------------------------------------------------------------\r\n"
    "\r\n"
    "-? /h     This short help\r\n"
    "-f        Force the renaming. (Default: Smart renaming)\r\n"
    "-d [dir]  Renames the subdirectory in [dir] | current folder (#32->#255 or -u)\r\n"
    "-s        Swap artist and song name (Artist - Song  gets  Song - Artist)\r\n"
    "-u        Replace spaces with underscores. E.g. \"A_Artist_-_His_Song.mp3\"\r\n"
    "-v        Do not remove leading \"Various [Artists] -\".  Default = ON\r\n"
    "\r\n"
    "----=[ https://sonvia.example.org ]=------------------------------------------\r\n"
    "\r\n";

std::string FatalScreen(const std::string& message) {
  return "----=[ Sonvia - Fatal Error ]=------------------------------------------------\r\n"
         "\r\n" +
         message +
         "\r\n"
         "\r\n"
         "Internal version sonvia 1.4 2001/02/23 17:25:20\r\n";
}

class CliTest : public ::testing::Test {
 protected:
  testing_support::RunResult Sonvia(const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = dir_.path();
    options.env["COMSPEC"] = "";  // nothing of these runs may start an interpreter
    return RunCaptured(BuildProgram("sonvia"), args, options);
  }
  ScopedTempDir dir_;
};

TEST_F(CliTest, TheScreenLinesHaveTheirExactWidths) {
  EXPECT_EQ(kStartup.size(), 2 + 78 + 2 + 2u);
  for (const char* heading : {"----=[ Options", "----=[ https", "----=[ Sonvia - Fatal"}) {
    const std::string all = kHelp + FatalScreen("");
    const std::size_t at = all.find(heading);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(all.find("\r\n", at) - at, 78u) << heading;
  }
}

TEST_F(CliTest, NoArgumentsShowTheHelpScreen) {
  const auto r = Sonvia({});
  EXPECT_EQ(r.out, kStartup + kHelp);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(CliTest, HelpOptionsShowTheHelpScreenWhateverFollows) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-?"}, {"/h"}, {"-H"}, {"-help"}, {"-?", "-x"}, {"list", "/?"}}) {
    const auto r = Sonvia(args);
    EXPECT_EQ(r.out, kStartup + kHelp) << args.back();
    EXPECT_EQ(r.exit_code, 1) << args.back();
  }
}

TEST_F(CliTest, AnUnknownOptionEndsWithTheFatalErrorScreen) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-x"}, "Known option: -x"},
      {{"-"}, "Known option: -"},
      {{"-x", "-?"}, "Known option: -x"},
      {{"/"}, "Known option: /"},
      {{"-" + std::string(299, 'q')}, "Known option: -" + std::string(240, 'q')},  // cut at 255
  };
  for (const Case& c : cases) {
    const auto r = Sonvia(c.args);
    EXPECT_EQ(r.out, kStartup + FatalScreen(c.message)) << c.args[0].substr(0, 20);
    EXPECT_EQ(r.exit_code, 1);
  }
}

// A name split by the shell must not leave its last piece to name another folder or
// playlist: a second name ends the run before anything is done.
TEST_F(CliTest, MoreThanOneNameIsAFatalError) {
  testing_support::Populate(dir_.path(), {{"My Music/", ""}, {"My Music/a b/", ""}, {"Music/", ""}, {"Music/c d/", ""},
                                          {"list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n"}});
  const testing_support::Files before = testing_support::Snapshot(dir_.path());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"-d", "My", "Music", "-u"}, "More than one name given: \"My\" \"Music\""},
      {{"list", "Music"}, "More than one name given: \"list\" \"Music\""},
      {{"-f", "a", "b", "c"}, "More than one name given: \"a\" \"b\" \"c\""},
  };
  for (const Case& c : cases) {
    const auto r = Sonvia(c.args);
    EXPECT_EQ(r.out, kStartup + FatalScreen(c.message)) << c.message;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(testing_support::Snapshot(dir_.path()), before) << c.message;
  }
}

#ifdef _WIN32
// On Windows "/" begins a switch: only the letter after it counts.
TEST_F(CliTest, AnArgumentBeginningWithSlashIsAnOption) {
  EXPECT_EQ(Sonvia({"/home/list.m3u"}).out, kStartup + kHelp);
  const auto r = Sonvia({"/music/list.m3u"});
  EXPECT_EQ(r.out, kStartup + FatalScreen("Known option: /music/list.m3u"));
  EXPECT_EQ(r.exit_code, 1);
}
#else
// Where "/" begins absolute paths, such a path is a name: its playlist is read, and a
// missing one is the open error, never an option read from its first letter. Only "/"
// and "/" with one more character are options.
TEST_F(CliTest, AnAbsolutePathIsAName) {
  testing_support::WriteFile(dir_ / "list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n");
  auto r = Sonvia({dir_ / "list.m3u"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("1 MP3 entries read, 1 entries convertable!"), std::string::npos) << r.out;
  EXPECT_EQ(testing_support::ReadFile(dir_ / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Artist - Song.mp3\"\r\n");

  r = Sonvia({"/data/music/list.m3u"});
  EXPECT_EQ(r.out, kStartup + FatalScreen("File open error: /data/music/list.m3u"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(Sonvia({"/q"}).out, kStartup + FatalScreen("Known option: /q"));
}

// A mistyped absolute path: it was option D or U, and converted the current folder.
TEST_F(CliTest, AMistypedAbsolutePathIsANameNeverAnOption) {
  testing_support::Populate(dir_.path(), {{"a b/", ""}, {"c d/", ""}});
  const testing_support::Files before = testing_support::Snapshot(dir_.path());
  const std::string missing = "/sonvia-missing-" + std::to_string(getpid());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{missing}, "File open error: " + missing + ".m3u"},  // defaulted as any name without a "."
      {{"-d", missing}, "Directory \"" + missing + "\" does not exist"},
      {{"-d", "/usb-" + std::to_string(getpid())}, "Directory \"/usb-" + std::to_string(getpid()) + "\" does not exist"},
  };
  for (const Case& c : cases) {
    const auto r = Sonvia(c.args);
    EXPECT_EQ(r.out, kStartup + FatalScreen(c.message)) << c.message;
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(testing_support::Snapshot(dir_.path()), before) << c.message;
  }
}

TEST_F(CliTest, AClosedStandardOutputIsReportedOnStandardError) {
  // A shell closes stdout for the program; the test harness cannot, so run through sh.
  RunOptions options;
  options.cwd = dir_.path();
  const auto r = RunCaptured("/bin/sh", {"-c", "exec \"$0\" -? >&-", BuildProgram("sonvia")}, options);
  EXPECT_EQ(r.err, "No way to get the console handle\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST_F(CliTest, AFullOutputIsAnError) {
  const auto r = RunCaptured("/bin/sh", {"-c", "exec \"$0\" -? > /dev/full", BuildProgram("sonvia")}, {});
  EXPECT_NE(r.err, "");
  EXPECT_EQ(r.exit_code, 1);
}
#endif

}  // namespace
