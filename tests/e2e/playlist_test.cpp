// Playlist mode as a user runs it: the real sonvia in a scratch directory with real
// files. With COMSPEC set to the empty text the script stays and is read back; with
// the interpreter (sonvia-cmd on Linux, Wine's cmd.exe on Windows) the files are
// renamed and the script is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "platform/code_pages.h"
#include "platform/utf16.h"
#include "tests/support/test_support.h"
#include "tests/support/tmux_session.h"

namespace {

using testing_support::BuildProgram;
using testing_support::ConsoleText;
using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::Run;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

using testing_support::Files;
using testing_support::HoldsHere;
using testing_support::Only;

const std::string kGoodBye = "----=[ Good-Bye! ]=-" + std::string(58, '-') + "\r\n";

const std::string kInTheWay =
    "File create error: kalvo.bat (a file of that name is in the way and is not a script Sonvia left)";
const std::string kHeldByAnotherRun = "File create error: kalvo.bat (another run is using it)";

std::string CountLine(int read, int renamed) {
  return std::to_string(read) + " MP3 entries read, " + std::to_string(renamed) + " entries convertable!\r\n";
}

void WriteFiles(const ScopedTempDir& dir, const Files& files) { testing_support::Populate(dir.path(), files); }
Files ReadFiles(const ScopedTempDir& dir) { return testing_support::Snapshot(dir.path()); }

// No interpreter: the script stays to be read.
RunResult Preview(const std::string& dir, std::vector<std::string> args) {
  RunOptions options;
  options.cwd = dir;
  options.env["COMSPEC"] = "";
  return Run(BuildProgram("sonvia"), args, options);
}
RunResult Preview(const ScopedTempDir& dir, std::vector<std::string> args) { return Preview(dir.path(), args); }

// The platform's own interpreter: on POSIX an unset COMSPEC means the sonvia-cmd beside
// sonvia; under Wine the COMSPEC of Wine's registry names its cmd.exe.
RunResult WithInterpreter(const std::string& dir, std::vector<std::string> args) {
  RunOptions options;
  options.cwd = dir;
#ifndef _WIN32
  options.env["COMSPEC"] = std::nullopt;
#endif
  return Run(BuildProgram("sonvia"), args, options);
}
RunResult WithInterpreter(const ScopedTempDir& dir, std::vector<std::string> args) {
  return WithInterpreter(dir.path(), args);
}

bool InterpreterMissing() { return !testing_support::DefaultInterpreter(); }

#define SKIP_WITHOUT_INTERPRETER() \
  if (InterpreterMissing()) GTEST_SKIP() << "sonvia-cmd is not built"

// --- Preview: the script byte for byte ----------------------------------------------

struct PreviewCase {
  const char* name;
  std::vector<std::string> args;
  std::string playlist;
  std::string script;  // after "@Echo Off"
  int read, renamed;
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

class PreviewTable : public testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewTable, LeavesTheScriptToRead) {
  const PreviewCase& c = GetParam();
  ScopedTempDir dir;
  WriteFile(dir / "list.m3u", c.playlist);
  std::vector<std::string> args = c.args;
  args.push_back("list");  // defaulted to list.m3u
  const RunResult r = Preview(dir, args);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\n" + c.script);
  const std::string tail = CountLine(c.read, c.renamed) + kGoodBye;
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.err, "");
}

const std::string kFiveLines =
    "#EXTM3U\r\n#EXTINF:215,Artist Name - Song Title\r\nTrack01.mp3\r\n#EXTINF:100,A - B\r\nC:\\Music\\Track 01.mp3\r\n";

INSTANTIATE_TEST_SUITE_P(
    Scripts, PreviewTable,
    testing::Values(
        PreviewCase{"FiveLineExample", {}, kFiveLines, "ren \"Track01.mp3\" \"Artist Name - Song Title.mp3\"\r\n", 2, 1},
        PreviewCase{"FiveLineExampleForced",
                    {"-f"},
                    kFiveLines,
                    "ren \"Track01.mp3\" \"Artist Name - Song Title.mp3\"\r\n"
                    "ren \"C:\\Music\\Track 01.mp3\" \"A - B.mp3\"\r\n",
                    2, 2},
        PreviewCase{"SwapAndUnderscores",
                    {"-s", "/U"},
                    "#EXTM3U\n#EXTINF:215,Artist Name - Song Title\nTrack01.mp3\n",
                    "ren \"Track01.mp3\" \"Song_Title_-_Artist_Name.mp3\"\r\n", 1, 1},
        PreviewCase{"KeepVarious",
                    {"-v"},
                    "#EXTM3U\n#EXTINF:180,Various Artists - AC/DC - Thunder?\nC:\\Music\\x.MP3\n",
                    "ren \"C:\\Music\\x.MP3\" \"Various Artists - AC_DC - Thunder.MP3\"\r\n", 1, 1},
        PreviewCase{"PercentAndQuote",
                    {},
                    "#EXTM3U\n#EXTINF:1,100% Pure - Song\n50%off.mp3\n#EXTINF:1,Quote - Song\nq\"x.mp3\n",
                    "ren \"50%%off.mp3\" \"100%% Pure - Song.mp3\"\r\n", 2, 1},
        PreviewCase{"Empty", {}, "", "", 1, 0}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

// Every entry the rules select but that gets no command is named, in playlist order,
// before the count line; the count line counts the commands written.
TEST(PlaylistMode, EveryEntryLeftOutIsNamedBeforeTheCountLine) {
  ScopedTempDir dir;
  const std::string playlist =
      "#EXTM3U\n"
      "#EXTINF:1,Quote - Song\nq\"x.mp3\n"
      "#EXTINF:1,Good - Song\na.mp3\n"
      "#EXTINF:1,Artist - Song\nx.mp3/../Kalvo.Bat\n"
      "#EXTINF:1,Not - Music\nsong.ogg\n"
      "#EXTINF:1,Artist - Folder\nsub/x.mp3/..\n"
      "#EXTINF:1,\nempty.mp3\n";
  WriteFile(dir / "list.m3u", playlist);
  const RunResult r = Preview(dir, {"-f", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Good - Song.mp3\"\r\n");
  const std::string tail =
      "Not renamed (holds a double quote): \"q\"x.mp3\" -> \"Quote - Song.mp3\"\r\n"
      "Not renamed (names the script): \"x.mp3/../Kalvo.Bat\" -> \"Artist - Song.Bat\"\r\n"
      "Not renamed (names a folder): \"sub/x.mp3/..\" -> \"Artist - Folder3_..\"\r\n"
      "Not renamed (empty name): \"empty.mp3\" -> \".mp3\"\r\n" +
      CountLine(6, 1) + kGoodBye;
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(PlaylistMode, MissingPlaylistIsFatal) {
  ScopedTempDir dir;
  const RunResult r = Preview(dir, {"nothing"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\r\nFile open error: nothing.m3u\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

// A name without a "." opens its ".m3u" form, or its ".m3u8" form where only that one
// is there.
TEST(PlaylistMode, AMissingNameOpensItsM3uOrElseItsM3u8Form) {
  ScopedTempDir dir;
  WriteFiles(dir, {{"mix.m3u8", "#EXTM3U\n#EXTINF:1,Eight - Song\na.mp3\n"},
                   {"both.m3u", "#EXTM3U\n#EXTINF:1,Plain - Song\nb.mp3\n"},
                   {"both.m3u8", "#EXTM3U\n#EXTINF:1,Eight - Song\nb.mp3\n"}});
  RunResult r = Preview(dir, {"mix"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Eight - Song.mp3\"\r\n");
  r = Preview(dir, {"both"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"b.mp3\" \"Plain - Song.mp3\"\r\n");
}

TEST(PlaylistMode, ASecondPreviewReplacesTheScriptTheFirstLeft) {
  ScopedTempDir dir;
  WriteFile(dir / "list.m3u", "#EXTM3U\n#EXTINF:1,A Much Longer Artist - Song\na.mp3\n");
  ASSERT_EQ(Preview(dir, {"list"}).exit_code, 0);
  WriteFile(dir / "list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\nb.mp3\n");
  const RunResult r = Preview(dir, {"list"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"b.mp3\" \"Artist - Song.mp3\"\r\n");
}

// A file of the script's name that no preview left is the user's: the run ends before
// anything is written, and it is neither emptied nor run nor deleted.
TEST(PlaylistMode, AUsersFileOfTheScriptsNameIsKept) {
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n";
  for (const char* name : {"Kalvo.Bat", "kalvo.bat", "KALVO.BAT"}) {
    ScopedTempDir dir;
    const Files before = {{"list.m3u", playlist}, {"a.mp3", "A"}, {name, "@Echo Off\r\necho my own script\r\n"}};
    WriteFiles(dir, before);
    const RunResult r = WithInterpreter(dir, {"list.m3u"});
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.out.find("\r\n" + kInTheWay + "\r\n"), std::string::npos) << name << r.out;
    EXPECT_EQ(ReadFiles(dir), before) << name;
  }
}

// The script renaming itself through a path line: without a guard it ran its own ren
// and stayed on disk under the new name.
TEST(PlaylistMode, APathLineNamingTheScriptGetsNoCommand) {
  SKIP_WITHOUT_INTERPRETER();
  ScopedTempDir dir;
  const std::string playlist =
      "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3/../Kalvo.Bat\n#EXTINF:1,Other - Song\nb.mp3\n";
  WriteFiles(dir, {{"list.m3u", playlist}, {"a.mp3/", ""}, {"b.mp3", "B"}});
  const RunResult r = WithInterpreter(dir, {"-f", "list.m3u"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(CountLine(2, 1)), std::string::npos) << r.out;
  EXPECT_EQ(ReadFiles(dir), (Files{{"list.m3u", playlist}, {"a.mp3/", ""}, {"Other - Song.mp3", "B"}})) << r.err;
}

// COMSPEC names an interpreter that cannot be started: nothing is renamed, and the run
// says so and ends with 1 rather than as if it had renamed. The script stays to be read.
struct NotStartedCase {
  const char* name;
  const char* comspec;  // "<dir>" stands for the scratch directory
  int posix_code, windows_code;
};

void PrintTo(const NotStartedCase& c, std::ostream* os) { *os << c.name; }

const std::string kLongMissingComspecText = "<dir>/" + std::string(200, 'x');
const char* const kLongMissingComspec = kLongMissingComspecText.c_str();

class InterpreterNotStarted : public testing::TestWithParam<NotStartedCase> {};

TEST_P(InterpreterNotStarted, SaysSoAndEndsWithOne) {
  const NotStartedCase& c = GetParam();
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n";
  WriteFiles(dir, {{"list.m3u", playlist}, {"a.mp3", "A"}, {"text.txt", "not a program\n"}, {"folder/", ""}});
  std::string comspec = c.comspec;
  comspec.replace(0, 5, dir.path());
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = comspec;
  const RunResult r = testing_support::RunCaptured(BuildProgram("sonvia"), {"list"}, options);
#ifdef _WIN32
  const int code = c.windows_code;
#else
  const int code = c.posix_code;
#endif
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  const std::string tail = CountLine(1, 1) + "Command interpreter not started (DOS error " + std::to_string(code) +
                           "): " + comspec + " - nothing renamed, Kalvo.Bat kept\r\n" + kGoodBye;
  ASSERT_GE(r.out.size(), tail.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Artist - Song.mp3\"\r\n");
  EXPECT_EQ(ReadFile(dir / "a.mp3"), "A");
}

INSTANTIATE_TEST_SUITE_P(Comspec, InterpreterNotStarted,
                         testing::Values(NotStartedCase{"Missing", "<dir>/no-such-cmd", 2, 2},
                                         NotStartedCase{"InAMissingFolder", "<dir>/nowhere/cmd", 3, 3},
                                         NotStartedCase{"Directory", "<dir>/folder", 5, 5},
                                         NotStartedCase{"TextFile", "<dir>/text.txt", 5, 11},
                                         // The line is longer than 255 and keeps its end.
                                         NotStartedCase{"ALongPath", kLongMissingComspec, 2, 2}),
                         [](const testing::TestParamInfo<NotStartedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlaylistMode, EmptyComspecIsTheSilentPreview) {
  ScopedTempDir dir;
  WriteFiles(dir, {{"list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n"}, {"a.mp3", "A"}});
  const RunResult r = Preview(dir, {"list"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.ends_with(CountLine(1, 1) + kGoodBye)) << r.out;
  EXPECT_EQ(r.err, "");
}

#ifndef _WIN32
// The issue's own case: a link named like the script, to the user's file beside the
// folder; and a dangling one, which must not create what it leads to.
TEST(PlaylistMode, TheScriptIsNeverWrittenThroughALink) {
  for (const char* target : {"../notes.txt", "../created.txt"}) {
    ScopedTempDir dir;
    WriteFiles(dir, {{"notes.txt", "my notes"}, {"work/p.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n"}});
    ASSERT_EQ(symlink(target, (dir / "work/Kalvo.Bat").c_str()), 0);
    RunOptions options;
    options.cwd = dir / "work";
    options.env["COMSPEC"] = "";
    const RunResult r = testing_support::RunCaptured(BuildProgram("sonvia"), {"p"}, options);
    EXPECT_EQ(r.exit_code, 1) << target;
    EXPECT_NE(r.out.find("\r\n" + kInTheWay + "\r\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "notes.txt"), "my notes") << target;
    EXPECT_FALSE(ReadFile(dir / "created.txt").has_value()) << target;
  }
}

// The default interpreter beside the program is missing: that, too, is said.
TEST(PlaylistMode, AMissingDefaultInterpreterIsReported) {
  ScopedTempDir dir;
  WriteFiles(dir, {{"list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n"}, {"a.mp3", "A"}, {"bin/", ""}});
  std::filesystem::copy_file(BuildProgram("sonvia"), dir / "bin/sonvia");
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = std::nullopt;
  const RunResult r = testing_support::RunCaptured(dir / "bin/sonvia", {"list"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with("Command interpreter not started (DOS error 2): " + dir / "bin/sonvia-cmd" +
                              " - nothing renamed, Kalvo.Bat kept\r\n" + kGoodBye))
      << r.out;
  EXPECT_EQ(ReadFile(dir / "a.mp3"), "A");
}

// An interpreter that runs the script but cannot be started again for the delete.
TEST(PlaylistMode, AnInterpreterLostBeforeTheDeleteIsReported) {
  ScopedTempDir dir;
  WriteFiles(dir, {{"list.m3u", "#EXTM3U\n"}, {"once.sh", "#!/bin/sh\nchmod -x \"$0\"\n"}});
  std::filesystem::permissions(dir / "once.sh", std::filesystem::perms::owner_all);
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = dir / "once.sh";
  const RunResult r = testing_support::RunCaptured(BuildProgram("sonvia"), {"list"}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out.ends_with(CountLine(1, 0) + "Command interpreter not started (DOS error 5): " + dir / "once.sh" +
                              " - Kalvo.Bat kept\r\n" + kGoodBye))
      << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\n");
}

// A file-size limit must not end the program in the middle of the script: the write
// fails, the half-written script is deleted and nothing runs. The script here is over
// 200 KB, the limit 100 blocks (50 or 100 KiB, as the shell counts them).
TEST(PlaylistMode, AFileSizeLimitIsAWriteErrorAndNothingRuns) {
  for (const char* limit : {"0", "100"}) {
    ScopedTempDir dir;
    std::string playlist = "#EXTM3U\n";
    Files before;
    for (int i = 0; i < 3000; ++i) {
      const std::string file = "track" + std::to_string(i) + ".mp3";
      playlist += "#EXTINF:1,Artist " + std::to_string(i) + " - A Song With A Long Enough Title\n" + file + "\n";
      if (i < 3) before[file] = "T";
    }
    before["list.m3u"] = playlist;
    WriteFiles(dir, before);
    RunOptions options;
    options.cwd = dir.path();
    options.env["COMSPEC"] = std::nullopt;
    const std::string command = std::string("ulimit -f ") + limit + "; exec \"$0\" list.m3u";
    const RunResult r = testing_support::RunCaptured("/bin/sh", {"-c", command, BuildProgram("sonvia")}, options);
    EXPECT_EQ(r.exit_code, 1) << limit << r.out << r.err;
    EXPECT_NE(r.out.find("\r\nFile write error: kalvo.bat\r\n"), std::string::npos) << limit << r.out;
    EXPECT_EQ(r.out.find("Good-Bye"), std::string::npos);
    EXPECT_EQ(ReadFiles(dir), before) << limit;
  }
}

// Names from the command line are used whole: the first 255 characters of this one
// name another playlist.
TEST(PlaylistMode, ALongPlaylistNameIsUsedWhole) {
  ScopedTempDir dir;
  const std::string folder(249, 'f');
  const std::string cut = folder + "/x.m3u";      // 255 characters
  const std::string whole = cut + ".meant";       // 261
  ASSERT_EQ(cut.size(), 255u);
  WriteFiles(dir, {{cut, "#EXTM3U\n#EXTINF:1,Wrong - Playlist\na.mp3\n"},
                   {whole, "#EXTM3U\n#EXTINF:1,Right - Playlist\na.mp3\n"}});
  const RunResult r = Preview(dir, {whole});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Right - Playlist.mp3\"\r\n");
}

TEST(PlaylistMode, AWriteErrorAtCloseStopsTheRunBeforeAnythingIsRenamed) {
  // The script's lines are buffered, so the error shows when it is closed.
  ScopedTempDir dir;
  const Files before = {{"list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n"}, {"a.mp3", "A"}};
  WriteFiles(dir, before);
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = std::nullopt;
  const RunResult r =
      testing_support::RunCaptured("/bin/sh", {"-c", "ulimit -f 0; exec \"$0\" list.m3u", BuildProgram("sonvia")}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\r\nFile write error: kalvo.bat\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Good-Bye"), std::string::npos);
  EXPECT_EQ(ReadFiles(dir), before);
}
#endif

// --- With the interpreter: the names on disk -----------------------------------------

struct RenameCase {
  const char* name;
  std::vector<std::string> args;
  std::string playlist;
  Files before, after;  // besides the playlist
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class RenameTable : public testing::TestWithParam<RenameCase> {};

TEST_P(RenameTable, RenamesAndDeletesTheScript) {
  SKIP_WITHOUT_INTERPRETER();
  const RenameCase& c = GetParam();
  ScopedTempDir dir;
  WriteFiles(dir, c.before);
  WriteFile(dir / "list.m3u", c.playlist);
  std::vector<std::string> args = c.args;
  args.push_back("list.m3u");
  const RunResult r = WithInterpreter(dir, args);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  Files expected = c.after;
  expected["list.m3u"] = c.playlist;
  EXPECT_EQ(ReadFiles(dir), expected) << r.out << r.err;
  // Every rename done: the count line and the closing line, nothing between them.
  const std::size_t count_line = r.out.find(" entries convertable!\r\n");
  ASSERT_NE(count_line, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(count_line), " entries convertable!\r\n" + kGoodBye);
}

INSTANTIATE_TEST_SUITE_P(
    Renames, RenameTable,
    testing::Values(
        RenameCase{"FiveLineExample",
                   {},
                   kFiveLines,
                   {{"Track01.mp3", "first"}, {"Track 01.mp3", "second"}},
                   {{"Artist Name - Song Title.mp3", "first"}, {"Track 01.mp3", "second"}}},
        RenameCase{"SeveralEntries",
                   {"-u"},
                   "#EXTM3U\r\n#EXTINF:1,Simon & Garfunkel - Song\r\n01.mp3\r\n#EXTINF:2,AC/DC - T.N.T.\r\n02.mp3\r\n",
                   {{"01.mp3", "one"}, {"02.mp3", "two"}},
                   {{"Simon___Garfunkel_-_Song.mp3", "one"}, {"AC_DC_-_T.N.T..mp3", "two"}}},
        RenameCase{"PercentSurvives",
                   {},
                   "#EXTM3U\n#EXTINF:1,100% Pure - %PATH%\n50%off.mp3\n",
                   {{"50%off.mp3", "P"}, {"50off.mp3", "other"}},
                   {{"100% Pure - %PATH%.mp3", "P"}, {"50off.mp3", "other"}}},
        RenameCase{"QuoteInPathRunsNothing",
                   {"-f"},
                   "#EXTM3U\n#EXTINF:1,Artist - Song\na\"&echo INJECTED>inj.txt&\".mp3\n",
                   {{"a.mp3", "A"}},
                   {{"a.mp3", "A"}}},
        RenameCase{"QuoteInTitleIsDropped",
                   {},
                   "#EXTM3U\n#EXTINF:1,\"Quoted\" - Song\na.mp3\n",
                   {{"a.mp3", "A"}},
                   {{"Quoted - Song.mp3", "A"}}}),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST(PlaylistMode, PathWithAFolderRenamesInThatFolder) {
  SKIP_WITHOUT_INTERPRETER();
  ScopedTempDir dir;
  testing_support::MakeDir(dir / "sub");
  WriteFiles(dir, {{"list.m3u", "#EXTM3U\n#EXTINF:1,Artist - Song\nsub/a.mp3\n"}, {"sub/a.mp3", "A"}});
  const RunResult r = WithInterpreter(dir, {"list.m3u"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"list.m3u", "sub/"}));
  EXPECT_EQ(ReadFile(dir / "sub" + "/Artist - Song.mp3"), "A") << r.out << r.err;
}

// --- Rules that real players' playlists asked for ---------------------------------------

// A playlist run with the interpreter: the files after it, and the lines it showed
// before the count line. An item that holds on one platform only has a row there,
// and a row of what the other platform does where it differs.

struct RuleRow {
  const char* name;
  std::vector<std::string> args = {};  // before the playlist's name
  std::string playlist;
  Files before = {}, after = {};        // besides the playlist
  std::vector<std::string> shown = {};  // whole lines, in this order
  int read = 0, renamed = 0;       // the count line
  std::string playlist_file = "list.m3u";
  std::string target = "list.m3u";  // the name given
  Only only = Only::kEverywhere;
};

void PrintTo(const RuleRow& row, std::ostream* os) { *os << row.name; }

class PlaylistRules : public testing::TestWithParam<RuleRow> {};

TEST_P(PlaylistRules, RenameWhatThePlaylistMeans) {
  SKIP_WITHOUT_INTERPRETER();
  const RuleRow& row = GetParam();
  if (!HoldsHere(row.only)) GTEST_SKIP() << "a case of the other platform";
  ScopedTempDir dir;
  WriteFiles(dir, row.before);
  WriteFile(dir / row.playlist_file, row.playlist);
  std::vector<std::string> args = row.args;
  args.push_back(row.target);
  const RunResult r = WithInterpreter(dir, args);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  Files expected = row.after;
  expected[row.playlist_file] = row.playlist;
  EXPECT_EQ(ReadFiles(dir), expected) << r.out << r.err;
  std::size_t at = 0;
  for (const std::string& line : row.shown) {
    const std::size_t found = r.out.find("\r\n" + ConsoleText(line) + "\r\n", at);
    EXPECT_NE(found, std::string::npos) << "not shown (or not in this order): " << line << "\n" << r.out;
    if (found != std::string::npos) at = found + line.size();
  }
  EXPECT_NE(r.out.find(CountLine(row.read, row.renamed), at), std::string::npos) << r.out;
}

const std::string kChain =
    "#EXTM3U\n#EXTINF:1,Band - Intro\n01.mp3\n#EXTINF:2,Band - The Real Second Song\nBand - Intro.mp3\n";
const std::string kAngleBrackets =
    "#EXTM3U\n#EXTINF:1,Artist - Song\nsong>.mp3\n#EXTINF:1,Other - Title\n>>>>>>.mp3\n"
    "#EXTINF:1,Third - Song\nx.mp3\\..\\Kalv>.Bat\n";
const std::string kTrailing = "#EXTM3U\n#EXTINF:1,A - B\nvictim.mp3 \n#EXTINF:1,C - D\nvictim.mp3...\n";
const std::string kBritney = "#EXTM3U\n#EXTINF:1,Britney Spears - ...Baby One More Time\nx.mp3\n";

INSTANTIATE_TEST_SUITE_P(
    RealPlaylists, PlaylistRules,
    testing::Values(
        // cmd.exe's file search reads > as any one character and < as any run:
        // song>.mp3 renamed song1.mp3, >>>>>>.mp3 renamed victim.mp3, and the last line
        // renamed the running script.
        RuleRow{.name = "AngleBracketsAreWildcardsForCmd",
                .args = {"-f"},
                .playlist = kAngleBrackets,
                .before = {{"song1.mp3", "1"}, {"victim.mp3", "V"}},
                .after = {{"song1.mp3", "1"}, {"victim.mp3", "V"}},
                .shown = {"Not renamed (holds a wildcard): \"song>.mp3\" -> \"Artist - Song.mp3\"",
                          "Not renamed (holds a wildcard): \">>>>>>.mp3\" -> \"Other - Title.mp3\"",
                          "Not renamed (names the script): \"x.mp3\\..\\Kalv>.Bat\" -> \"Third - Song.Bat\""},
                .read = 3,
                .only = Only::kWindows},
        // sonvia-cmd takes them as the names they are.
        RuleRow{.name = "AngleBracketsAreNamesForSonviaCmd",
                .args = {"-f"},
                .playlist = kAngleBrackets,
                .before = {{"song>.mp3", "S"}, {">>>>>>.mp3", "O"}, {"x.mp3/", ""}, {"Kalv>.Bat", "K"},
                           {"song1.mp3", "1"}, {"victim.mp3", "V"}},
                .after = {{"Artist - Song.mp3", "S"}, {"Other - Title.mp3", "O"}, {"x.mp3/", ""},
                          {"Third - Song.Bat", "K"}, {"song1.mp3", "1"}, {"victim.mp3", "V"}},
                .read = 3,
                .renamed = 3,
                .only = Only::kPosix},
        // 01.mp3's audio ended as "Band - The Real Second Song.mp3".
        RuleRow{.name = "AChainRenamesItsFileOnce",
                .playlist = kChain,
                .before = {{"01.mp3", "A"}},
                .after = {{"Band - Intro.mp3", "A"}},
                .shown = {"Not renamed (names a file this run creates): \"Band - Intro.mp3\" -> "
                          "\"Band - The Real Second Song.mp3\""},
                .read = 2,
                .renamed = 1},
        // Windows finds "élan - vital.mp3" as "Élan - Vital.mp3", and "BÄNDE" as "Bände".
        RuleRow{.name = "AChainInAnotherLetterCaseBeyondAscii",
                .args = {"-f"},
                .playlist = "#EXTM3U\n#EXTINF:1,Élan - Vital\nt1.mp3\n#EXTINF:1,X - Y\nélan - vital.mp3\n"
                            "#EXTINF:1,Bände - Eins\nBände\\t2.mp3\n#EXTINF:1,X - Z\nBÄNDE\\bände - eins.mp3\n",
                .before = {{"t1.mp3", "1"}, {"Bände/", ""}, {"Bände/t2.mp3", "2"}},
                .after = {{"Élan - Vital.mp3", "1"}, {"Bände/", ""}, {"Bände/Bände - Eins.mp3", "2"}},
                .shown = {"Not renamed (names a file this run creates): \"élan - vital.mp3\" -> \"X - Y.mp3\"",
                          "Not renamed (names a file this run creates): \"BÄNDE\\bände - eins.mp3\" -> \"X - Z.mp3\""},
                .read = 4,
                .renamed = 2,
                .only = Only::kWindows},
        RuleRow{.name = "AFourLetterExtensionKeepsItsDot",
                .playlist = "#EXTM3U\n#EXTINF:1,Artist - Video Title\nclip.mpeg\n",
                .before = {{"clip.mpeg", "C"}},
                .after = {{"Artist - Video Title.mpeg", "C"}},
                .read = 1,
                .renamed = 1},
        // Windows names victim.mp3 without the blank and the dots; the new names had
        // taken their extensions from them.
        RuleRow{.name = "ATrailingBlankOrDotNamesAnotherFile",
                .args = {"-f"},
                .playlist = kTrailing,
                .before = {{"victim.mp3", "V"}},
                .after = {{"victim.mp3", "V"}},
                .shown = {"Not renamed (ends in a blank or a dot): \"victim.mp3 \" -> \"A - B.mp3 \"",
                          "Not renamed (ends in a blank or a dot): \"victim.mp3...\" -> \"C - D3...\""},
                .read = 2,
                .only = Only::kWindows},
        // On POSIX trailing blanks and dots are part of a name like any other.
        RuleRow{.name = "ATrailingBlankOrDotIsPartOfTheNameOnPosix",
                .args = {"-f"},
                .playlist = kTrailing,
                .before = {{"victim.mp3", "V"}, {"victim.mp3 ", "T"}, {"victim.mp3...", "D"}},
                .after = {{"victim.mp3", "V"}, {"A - B.mp3 ", "T"}, {"C - D3...", "D"}},
                .read = 2,
                .renamed = 2,
                .only = Only::kPosix},
        // Players write the file name as the title of a file without tags.
        RuleRow{.name = "ATitleEndingInTheExtensionDoesNotGetItTwice",
                .playlist = "#EXTM3U\n#EXTINF:1,01 Intro.mp3\n01 Intro.mp3\n#EXTINF:1,02 Outro.MP3\n02 Outro.mp3\n"
                            "#EXTINF:1,Artist - Song.mp3\nt3.mp3\n",
                .before = {{"01 Intro.mp3", "1"}, {"02 Outro.mp3", "2"}, {"t3.mp3", "3"}},
                .after = {{"01 Intro.mp3", "1"}, {"02 Outro.mp3", "2"}, {"Artist - Song.mp3", "3"}},
                .read = 3,
                .renamed = 1},
        // Commands for URLs carried IPTV attributes and URL text into names, and
        // counted as renames.
        RuleRow{.name = "AUrlNamesNoFile",
                .args = {"-f"},
                .playlist = "#EXTM3U\n#EXTINF:-1 tvg-id=\"ffh\" group-title=\"german\",FFH Soundtrack\n"
                            "http://mp3.ffh.de/ffhchannels/hqsoundtrack.mp3\n#EXTINF:1,Artist - Song\na.mp3\n",
                .before = {{"a.mp3", "A"}},
                .after = {{"Artist - Song.mp3", "A"}},
                .shown = {"Not renamed (a URL, not a file): \"http://mp3.ffh.de/ffhchannels/hqsoundtrack.mp3\" -> "
                          "\"FFH Soundtrack.mp3\""},
                .read = 2,
                .renamed = 1},
        RuleRow{.name = "ANameBeginningWithADotWouldHideTheFile",
                .args = {"-s"},
                .playlist = kBritney,
                .before = {{"x.mp3", "X"}},
                .after = {{"x.mp3", "X"}},
                .shown = {"Not renamed (the new name would hide the file): \"x.mp3\" -> "
                          "\"...Baby One More Time - Britney Spears.mp3\""},
                .read = 1,
                .only = Only::kPosix},
        RuleRow{.name = "ANameBeginningWithADotHidesNothingOnWindows",
                .args = {"-s"},
                .playlist = kBritney,
                .before = {{"x.mp3", "X"}},
                .after = {{"...Baby One More Time - Britney Spears.mp3", "X"}},
                .read = 1,
                .renamed = 1,
                .only = Only::kWindows},
        // "sonvia songs" ended with "File open error: songs".
        RuleRow{.name = "AFolderBesideThePlaylistIsNoPlaylist",
                .playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n",
                .before = {{"songs/", ""}, {"a.mp3", "A"}},
                .after = {{"songs/", ""}, {"Artist - Song.mp3", "A"}},
                .read = 1,
                .renamed = 1,
                .playlist_file = "songs.m3u",
                .target = "songs"}),
    [](const testing::TestParamInfo<RuleRow>& info) { return std::string(info.param.name); });

// --- The run knows what was done ----------------------------------------------------

// What follows the count line: the interpreter writes on standard error, so in the
// standard output only sonvia's own lines come after it.
std::string AfterCountLine(const RunResult& r) {
  const std::size_t at = r.out.find(" entries convertable!\r\n");
  return at == std::string::npos ? "<no count line>\n" + r.out : r.out.substr(at + 23);
}

std::string NotRenamed(const std::string& reason, const std::string& path, const std::string& name) {
  return "Not renamed (" + reason + "): \"" + path + "\" -> \"" + name + "\"\r\n";
}

std::string NotDoneSummary(int not_done, int renames) {
  return std::to_string(not_done) + " of " + std::to_string(renames) + " renames not done - Kalvo.Bat kept\r\n";
}

// Runs the kept script through the platform's own interpreter, as a user would to do
// the rest.
RunResult RunKeptScript(const ScopedTempDir& dir) {
  RunOptions options;
  options.cwd = dir.path();
  return testing_support::RunCaptured(*testing_support::DefaultInterpreter(), {"/c", "Kalvo.Bat"}, options);
}

struct NotDoneCase {
  const char* name;
  std::vector<std::string> args;
  std::string playlist;
  Files before, after;      // besides the playlist and the script
  std::string lines;        // the lines of the renames not done
  int not_done, renames;
  bool posix_only;
};

void PrintTo(const NotDoneCase& c, std::ostream* os) { *os << c.name; }

class NotDoneTable : public testing::TestWithParam<NotDoneCase> {};

// The interpreter's own messages and status tell little (Wine's cmd.exe is silent about
// a missing source and ends with 0): each rename is checked on disk after the run.
TEST_P(NotDoneTable, IsNamedAndKeepsTheScript) {
  SKIP_WITHOUT_INTERPRETER();
  const NotDoneCase& c = GetParam();
#ifdef _WIN32
  if (c.posix_only) GTEST_SKIP() << "no such script on Windows";
#endif
  ScopedTempDir dir;
  WriteFiles(dir, c.before);
  WriteFile(dir / "list.m3u", c.playlist);
  std::vector<std::string> args = c.args;
  args.push_back("list.m3u");
  const RunResult r = WithInterpreter(dir, args);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(AfterCountLine(r), c.lines + NotDoneSummary(c.not_done, c.renames) + kGoodBye) << r.err;
  Files expected = c.after;
  expected["list.m3u"] = c.playlist;
  const std::optional<std::string> script = ReadFile(dir / "Kalvo.Bat");
  ASSERT_TRUE(script.has_value());
  expected["Kalvo.Bat"] = *script;
  EXPECT_EQ(ReadFiles(dir), expected);
  EXPECT_EQ(testing_support::SplitCrLf(*script).size(), static_cast<std::size_t>(c.renames) + 1);
}

const std::string kTwoSongs = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n#EXTINF:1,Other - Song\nb.mp3\n";

INSTANTIATE_TEST_SUITE_P(
    Renames, NotDoneTable,
    testing::Values(
        NotDoneCase{"SourceMissing", {}, kTwoSongs, {{"b.mp3", "B"}}, {{"Other - Song.mp3", "B"}},
                    NotRenamed("not found", "a.mp3", "Artist - Song.mp3"), 1, 2, false},
        NotDoneCase{"NewNameTaken",
                    {},
                    "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n",
                    {{"a.mp3", "A"}, {"Artist - Song.mp3", "keep"}},
                    {{"a.mp3", "A"}, {"Artist - Song.mp3", "keep"}},
                    NotRenamed("the new name exists", "a.mp3", "Artist - Song.mp3"), 1, 1, false},
        NotDoneCase{"NewNameTakenInOtherLetterCase",
                    {},
                    "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n",
                    {{"a.mp3", "A"}, {"ARTIST - SONG.MP3", "keep"}},
                    {{"a.mp3", "A"}, {"ARTIST - SONG.MP3", "keep"}},
                    NotRenamed("the new name exists", "a.mp3", "Artist - Song.mp3"), 1, 1, false},
        NotDoneCase{"SameNewNameTwice",
                    {},
                    "#EXTM3U\n#EXTINF:1,Same - Song\na.mp3\n#EXTINF:1,Same - Song\nb.mp3\n",
                    {{"a.mp3", "A"}, {"b.mp3", "B"}},
                    {{"Same - Song.mp3", "A"}, {"b.mp3", "B"}},
                    NotRenamed("the new name exists", "b.mp3", "Same - Song.mp3"), 1, 2, false},
        NotDoneCase{"PercentInTheNames",
                    {},
                    "#EXTM3U\n#EXTINF:1,100% Pure - Song\n50%off.mp3\n",
                    {{"50off.mp3", "other"}},
                    {{"50off.mp3", "other"}},
                    NotRenamed("not found", "50%off.mp3", "100% Pure - Song.mp3"), 1, 1, false},
        NotDoneCase{"MissingFolder", {}, "#EXTM3U\n#EXTINF:1,Artist - Song\nnowhere/a.mp3\n", {}, {},
                    NotRenamed("not found", "nowhere/a.mp3", "Artist - Song.mp3"), 1, 1, false},
        // sonvia-cmd takes * and ? as they stand (on Windows such a path gets no command).
        NotDoneCase{"WildcardPath",
                    {"-f"},
                    "#EXTM3U\n#EXTINF:1,Artist - Song\n*.mp3\n#EXTINF:1,Other - Song\n?.mp3\n",
                    {{"x.mp3", "X"}, {"y.mp3", "Y"}},
                    {{"x.mp3", "X"}, {"y.mp3", "Y"}},
                    NotRenamed("not found", "*.mp3", "Artist - Song.mp3") +
                        NotRenamed("not found", "?.mp3", "Other - Song.mp3"),
                    2, 2, true}),
    [](const testing::TestParamInfo<NotDoneCase>& info) { return std::string(info.param.name); });

// A rename that changes only the letter case is a rename: sonvia-cmd carries it out;
// Wine's cmd.exe does nothing and says nothing, and the check finds it.
TEST(PlaylistMode, ACaseOnlyRenameIsCheckedLikeAnyOther) {
  SKIP_WITHOUT_INTERPRETER();
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\nartist - song.mp3\n";
  WriteFiles(dir, {{"list.m3u", playlist}, {"artist - song.mp3", "A"}});
  const RunResult r = WithInterpreter(dir, {"-f", "list.m3u"});
#ifdef _WIN32
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(AfterCountLine(r), NotRenamed("refused by the interpreter", "artist - song.mp3", "Artist - Song.mp3") +
                                   NotDoneSummary(1, 1) + kGoodBye);
#else
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(AfterCountLine(r), kGoodBye);
  EXPECT_EQ(ReadFiles(dir), (Files{{"list.m3u", playlist}, {"Artist - Song.mp3", "A"}}));
#endif
}

// Interpreters that end early, fail or leave work undone, whatever they say: the
// folders tell what was done. The kept script then does the rest, nothing lost or
// done twice.
struct ForeignCase {
  const char* name;
  std::map<std::string, std::string> env;  // for fake_interpreter
  bool comspec_false;                      // COMSPEC=/bin/false instead (POSIX)
  std::vector<std::string> reasons;        // per entry, "" for done
  const char* posix_summary_head;          // before "N of M ..." on POSIX
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignInterpreter : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignInterpreter, WhatItLeftUndoneIsNamedAndTheKeptScriptDoesTheRest) {
  const ForeignCase& c = GetParam();
#ifdef _WIN32
  if (c.comspec_false) GTEST_SKIP() << "POSIX only";
#endif
  ScopedTempDir dir;
  // One new name beyond ASCII, which the script holds in the interpreter's code page.
  const auto title = [](int i) {
    return std::string(i == 3 ? "Bände" : "Band") + " - Song " + std::to_string(i);
  };
  std::string playlist = "#EXTM3U\n";
  Files before, done;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    playlist += "#EXTINF:1," + title(i) + "\nt" + n + ".mp3\n";
    before["t" + n + ".mp3"] = "contents " + n;
    done[title(i) + ".mp3"] = "contents " + n;
  }
  WriteFiles(dir, before);
  WriteFile(dir / "list.m3u", playlist);
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = c.comspec_false ? "/bin/false" : BuildProgram("fake_interpreter");
  for (const auto& [name, value] : c.env) options.env[name] = value;
  const RunResult r = testing_support::RunCaptured(BuildProgram("sonvia"), {"list.m3u"}, options);

  std::string lines;
  int not_done = 0;
  Files after;
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i), reason = c.reasons[static_cast<std::size_t>(i - 1)];
    if (reason.empty()) {
      after[title(i) + ".mp3"] = "contents " + n;
      continue;
    }
    ++not_done;
    lines += ConsoleText(NotRenamed(reason, "t" + n + ".mp3", title(i) + ".mp3"));
    after["t" + n + ".mp3"] = "contents " + n;
  }
  after["list.m3u"] = playlist;
  if (not_done == 0 && std::string(c.posix_summary_head).empty()) {
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(AfterCountLine(r), kGoodBye);
    EXPECT_EQ(ReadFiles(dir), after);
    return;
  }
#ifdef _WIN32
  const std::string head;
#else
  const std::string head = c.posix_summary_head;
#endif
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(AfterCountLine(r), lines + head + NotDoneSummary(not_done, 4) + kGoodBye);
  const std::optional<std::string> script = ReadFile(dir / "Kalvo.Bat");
  ASSERT_TRUE(script.has_value()) << r.out;
  after["Kalvo.Bat"] = *script;
  EXPECT_EQ(ReadFiles(dir), after);

  if (InterpreterMissing()) return;
  const RunResult rest = RunKeptScript(dir);
  done["list.m3u"] = playlist;
  done["Kalvo.Bat"] = *script;
  EXPECT_EQ(ReadFiles(dir), done) << rest.out << rest.err;
}

const std::vector<std::string> kAllEnded(4, "the interpreter ended");

INSTANTIATE_TEST_SUITE_P(
    Interpreters, ForeignInterpreter,
    testing::Values(
        // SIGKILL after two renames (on Windows: terminated with status 9).
        ForeignCase{"KilledAfterTwoRenames",
                    {{"SONVIA_FAKE_RENAMES", "2"}, {"SONVIA_FAKE_END", "kill"}},
                    false,
                    {"", "", "the interpreter ended", "the interpreter ended"},
                    "Command interpreter ended by signal 9 - "},
        ForeignCase{"EndsWithOneHavingDoneNothing",
                    {{"SONVIA_FAKE_RENAMES", "0"}, {"SONVIA_FAKE_END", "exit:1"}}, false, kAllEnded, ""},
        ForeignCase{"ComspecBinFalse", {}, true, kAllEnded, ""},
        // It ended as if all were well, with three renames not done.
        ForeignCase{"StopsEarlyWithZero",
                    {{"SONVIA_FAKE_RENAMES", "1"}},
                    false,
                    {"", "refused by the interpreter", "refused by the interpreter", "refused by the interpreter"},
                    ""},
        // Every rename is on disk: a status of 1 alone is no failure (cmd.exe's is that
        // of its last command).
        ForeignCase{"EveryRenameDoneThoughItEndsWithOne", {{"SONVIA_FAKE_END", "exit:1"}}, false, {"", "", "", ""},
                    ""}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// --- Two runs, one folder ------------------------------------------------------------

// A second run while the first one's interpreter runs its script: started by a slow
// interpreter of the first, before it hands the script to the real one. The second
// run must leave the first one's script alone and say why.
TEST(PlaylistMode, ASecondRunNeverTakesTheScriptOfARunningOne) {
  SKIP_WITHOUT_INTERPRETER();
  ScopedTempDir dir;
  const std::string list = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n";
  const std::string other = "#EXTM3U\n#EXTINF:1,Other - Song\nb.mp3\n";
  WriteFiles(dir, {{"list.m3u", list}, {"other.m3u", other}, {"a.mp3", "A"}, {"b.mp3", "B"}});
  RunOptions options;
  options.cwd = dir.path();
  options.env["COMSPEC"] = BuildProgram("fake_interpreter");
  options.env["SONVIA_FAKE_FIRST"] = BuildProgram("sonvia");
  options.env["SONVIA_FAKE_FIRST_ARG"] = "other.m3u";
  options.env["SONVIA_FAKE_THEN"] = *testing_support::DefaultInterpreter();
  const RunResult r = testing_support::RunCaptured(BuildProgram("sonvia"), {"list.m3u"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\r\n" + kHeldByAnotherRun + "\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("first run ended with 1"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFiles(dir),
            (Files{{"list.m3u", list}, {"other.m3u", other}, {"Artist - Song.mp3", "A"}, {"b.mp3", "B"}}));
}

#ifdef _WIN32
// True under Wine, which shows a Unix symbolic link as a plain file.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Makes the Unix symbolic link `link` to `target` in `dir`, by Wine's start of a Unix
// program.
bool MakeUnixLink(const std::string& dir, const std::string& target, const std::string& link) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command_line = "ln -s " + target + " " + link;
  if (!CreateProcessA("Z:\\bin\\ln", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &startup,
                      &process))
    return false;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Wine does not wait for a Unix program: the link is there when it shows.
  const std::string path = dir + "\\" + link;
  for (int i = 0; i < 500; ++i) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

// Under Wine a Unix link named like the script shows as the file it leads to: when
// that is a script a preview left, the link is replaced by the new script, renamed
// over it, and the file outside the folder stays.
TEST(PlaylistMode, UnderWineALinkNamedLikeTheScriptIsReplacedNotFollowed) {
  if (!UnderWine()) GTEST_SKIP() << "not under Wine";
  const std::string outside = "@Echo Off\r\nren \"x.mp3\" \"An old, longer name than the new one.mp3\"\r\n";
  const std::string list = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n";
  // A preview leaves the new script in the link's place; a run with the interpreter
  // runs and deletes it.
  for (const bool preview : {true, false}) {
    ScopedTempDir dir;
    WriteFiles(dir, {{"outside.bat", outside}, {"work/list.m3u", list}, {"work/a.mp3", "A"}});
    ASSERT_TRUE(MakeUnixLink(dir / "work", "../outside.bat", "Kalvo.Bat"));
    ASSERT_EQ(ReadFile(dir / "work\\Kalvo.Bat"), outside) << "no link made";
    const RunResult r = preview ? Preview(dir / "work", {"list.m3u"}) : WithInterpreter(dir / "work", {"list.m3u"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(ReadFile(dir / "outside.bat"), outside) << preview;
    const Files script = preview ? Files{{"Kalvo.Bat", "@Echo Off\r\nren \"a.mp3\" \"Artist - Song.mp3\"\r\n"}} : Files{};
    Files expected = {{"list.m3u", list}, {preview ? "a.mp3" : "Artist - Song.mp3", "A"}};
    expected.insert(script.begin(), script.end());
    EXPECT_EQ(testing_support::Snapshot(dir / "work"), expected) << preview;
  }
}
#endif

#ifndef _WIN32
// A run of sonvia that goes on while the test does something else; its output goes
// to `out_file`.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& dir, const std::vector<std::string>& args, const std::string& out_file) {
    std::vector<std::string> argv_strings{BuildProgram("sonvia")};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Without COMSPEC: the sonvia-cmd beside sonvia.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).substr(0, 8) != "COMSPEC=") envp.push_back(*e);
    envp.push_back(nullptr);
    started_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~BackgroundRun() {
    if (started_ && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  bool started() const { return started_; }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  bool started_ = false, waited_ = false;
};

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(path)) return true;
    usleep(10000);
  }
  return false;
}

// A second run while the first one is still reading its playlist (from a pipe that the
// test feeds): the first one's script is held from its creation.
TEST(PlaylistMode, ASecondRunDuringTheScanOfAnotherLeavesItsScriptAlone) {
  SKIP_WITHOUT_INTERPRETER();
  ScopedTempDir dir;
  const std::string other = "#EXTM3U\n#EXTINF:1,Other - Song\nb.mp3\n";
  WriteFiles(dir, {{"work/other.m3u", other}, {"work/a.mp3", "A"}, {"work/b.mp3", "B"}});
  ASSERT_EQ(mkfifo((dir / "work/list.m3u").c_str(), 0600), 0);
  BackgroundRun first(dir / "work", {"list.m3u"}, dir / "first.out");
  ASSERT_TRUE(first.started());
  {
    std::ofstream feed(dir / "work/list.m3u", std::ios::binary);  // opened once the run reads
    feed << "#EXTM3U\n" << std::flush;
    ASSERT_TRUE(WaitForFile(dir / "work/Kalvo.Bat"));
    const RunResult second = Preview(dir / "work", {"other.m3u"});
    EXPECT_EQ(second.exit_code, 1) << second.out;
    EXPECT_NE(second.out.find("\r\n" + kHeldByAnotherRun + "\r\n"), std::string::npos) << second.out;
    feed << "#EXTINF:1,Artist - Song\na.mp3\n";
  }
  EXPECT_EQ(first.Wait(), 0) << ReadFile(dir / "first.out").value_or("");
  EXPECT_EQ(ReadFile(dir / "work/Artist - Song.mp3"), "A");
  EXPECT_EQ(ReadFile(dir / "work/b.mp3"), "B");
  EXPECT_FALSE(std::filesystem::exists(dir / "work/Kalvo.Bat"));
}

// A signal that ends the run during the scan (here a scan of /dev/zero, which never
// ends) deletes the script it made: nothing is left to block the next run, and the run
// ends by that signal.
TEST(PlaylistMode, ASignalDuringTheScanLeavesNoScript) {
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{{"TERM", 15}, {"INT", 2}, {"HUP", 1}}) {
    ScopedTempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    options.env["COMSPEC"] = "";
    const std::string command = "timeout --preserve-status -s " + name +
                                " 0.3 \"$0\" /dev/zero >/dev/null; echo \"status $?\"; ls -A";
    const RunResult r = testing_support::RunCaptured("/bin/sh", {"-c", command, BuildProgram("sonvia")}, options);
    EXPECT_EQ(r.out, "status " + std::to_string(128 + number) + "\n") << name << r.err;
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{}) << name;
  }
}

// Ctrl+C in a terminal during the scan: the console has its own handler there, which
// gives the terminal back; both run, the script goes, and the run ends by the signal.
TEST(PlaylistMode, CtrlCInATerminalDuringTheScanLeavesNoScriptAndTheTerminalNormal) {
  using testing_support::ShellQuoted;
  if (!testing_support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir, out;
  testing_support::TmuxSession tmux("trap true INT; cd " + ShellQuoted(dir.path()) + " && COMSPEC= " +
                                        ShellQuoted(BuildProgram("sonvia")) + " /dev/zero; " +
                                        testing_support::ExitCodeInto(out / "rc") +
                                        testing_support::SttyInto(out / "stty") + " sleep 60",
                                    80, 24);
  ASSERT_TRUE(tmux.ok());
  ASSERT_TRUE(testing_support::WaitUntil([&] { return std::filesystem::exists(dir / "Kalvo.Bat"); }));
  tmux.SendKeys({"C-c"});
  ASSERT_TRUE(testing_support::WaitUntil([&] { return ReadFile(out / "stty").has_value(); })) << tmux.Capture();
  EXPECT_EQ(std::atoi(ReadFile(out / "rc")->c_str()), 130);
  EXPECT_TRUE(testing_support::NormalMode(*ReadFile(out / "stty"))) << *ReadFile(out / "stty");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}
#endif

// --- Names in many languages -------------------------------------------------------------

// On Windows cmd.exe reads the script in the console's code page; under Wine that is
// the OEM code page 437. These tests are written for it.
bool ScriptIn437() {
  return platform::ScriptCodePage() == 0 || platform::ScriptCodePage() == 437;
}

// The separator a playlist of the platform's own players writes.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

#define SKIP_UNLESS_437() \
  if (!ScriptIn437()) GTEST_SKIP() << "written for a script in code page 437"

// The lines that come after the start-up lines and before the count line.
std::vector<std::string> LinesBeforeTheCount(const RunResult& r) {
  std::vector<std::string> lines = testing_support::SplitCrLf(r.out);
  std::vector<std::string> between;
  for (std::size_t i = 3; i < lines.size() && lines[i].find(" MP3 entries read, ") == std::string::npos; ++i)
    between.push_back(lines[i]);
  return between;
}

// The same entries in a UTF-8 playlist of each kind: titles and paths in many scripts,
// a folder "Bände", a file named in Cyrillic, a decomposed é.
struct Utf8PlaylistCase {
  const char* name;
  const char* playlist_name;
  std::string head;  // before "#EXTM3U"
};

void PrintTo(const Utf8PlaylistCase& c, std::ostream* os) { *os << c.name; }

class Utf8Playlists : public testing::TestWithParam<Utf8PlaylistCase> {};

const std::string kManyLanguages =
    "#EXTM3U\r\n"
    "#EXTINF:1,Café - Déjà vu\r\nt01.mp3\r\n"
    "#EXTINF:1,Björk - Jóga\r\nt02.mp3\r\n"
    "#EXTINF:1,Straße - Niño\r\nt03.mp3\r\n"
    "#EXTINF:1,Søren Ø - Smørrebrød\r\nt04.mp3\r\n"
    "#EXTINF:1,Preis - 5 €\r\nt05.mp3\r\n"
    "#EXTINF:1,Кино - Группа крови\r\nt06.mp3\r\n"
    "#EXTINF:1,Ελλάδα - Μουσική\r\nt07.mp3\r\n"
    "#EXTINF:1,日本 - 音楽\r\nt08.mp3\r\n"
    "#EXTINF:1,Party - Time 🎉\r\nt09.mp3\r\n"
    "#EXTINF:1,Bände - Inside\r\nBände" + std::string(1, kSeparator) + "t10.mp3\r\n"
    "#EXTINF:1,Kino - Film\r\nКино.mp3\r\n"
    "#EXTINF:1,Cafe\xCC\x81 - Decomposed\r\nt11.mp3\r\n"
    // Paths that code page 437 lacks: each file is reached through its short name.
    "#EXTINF:1,Greek Path - Ena Dio Tria\r\nΕλλάδα.mp3\r\n"
    "#EXTINF:1,Japanese Path - Ichi Ni San\r\n日本 音楽.mp3\r\n"
    "#EXTINF:1,Emoji Path - Party Time Now\r\nParty 🎉.mp3\r\n"
    "#EXTINF:1,Danish Path - Soren Smorrebrod\r\nSøren.mp3\r\n"
    "#EXTINF:1,Euro Path - Five Euro Song\r\n5 €.mp3\r\n"
    "#EXTINF:1,Greek Folder - Inside It\r\nΜουσική" + std::string(1, kSeparator) + "t12.mp3\r\n";

const Files kManyLanguagesFiles = {
    {"t01.mp3", "1"}, {"t02.mp3", "2"}, {"t03.mp3", "3"}, {"t04.mp3", "4"}, {"t05.mp3", "5"}, {"t06.mp3", "6"},
    {"t07.mp3", "7"}, {"t08.mp3", "8"}, {"t09.mp3", "9"}, {"Bände/", ""}, {"Bände/t10.mp3", "10"},
    {"Кино.mp3", "K"}, {"t11.mp3", "11"}, {"Ελλάδα.mp3", "E"}, {"日本 音楽.mp3", "J"}, {"Party 🎉.mp3", "P"},
    {"Søren.mp3", "S"}, {"5 €.mp3", "€"}, {"Μουσική/", ""}, {"Μουσική/t12.mp3", "12"}};

TEST_P(Utf8Playlists, GiveTheRightNamesAndNameWhatTheScriptCannotHold) {
  SKIP_WITHOUT_INTERPRETER();
  SKIP_UNLESS_437();
  const Utf8PlaylistCase& c = GetParam();
  ScopedTempDir dir;
  const std::string playlist = c.head + kManyLanguages;
  Files before = kManyLanguagesFiles;
  before[c.playlist_name] = playlist;
  WriteFiles(dir, before);

  // What the script holds: no "?" and no look-alike stands in for a character.
  const RunResult preview = Preview(dir, {c.playlist_name});
  EXPECT_EQ(preview.exit_code, 0) << preview.out;
  const std::string script = ReadFile(dir / "Kalvo.Bat").value_or("");
  EXPECT_EQ(script.find('?'), std::string::npos) << script;
  std::filesystem::remove(testing_support::PathOf(dir / "Kalvo.Bat"));

  const RunResult r = WithInterpreter(dir, {c.playlist_name});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  Files after = {{"Café - Déjà vu.mp3", "1"},
                 {"Björk - Jóga.mp3", "2"},
                 {"Straße - Niño.mp3", "3"},
                 {"Bände/", ""},
                 {"Bände/Bände - Inside.mp3", "10"},
                 {"Kino - Film.mp3", "K"},
                 {"Greek Path - Ena Dio Tria.mp3", "E"},
                 {"Japanese Path - Ichi Ni San.mp3", "J"},
                 {"Emoji Path - Party Time Now.mp3", "P"},
                 {"Danish Path - Soren Smorrebrod.mp3", "S"},
                 {"Euro Path - Five Euro Song.mp3", "€"},
                 {"Μουσική/", ""},
                 {"Μουσική/Greek Folder - Inside It.mp3", "12"},
                 {c.playlist_name, playlist}};
#ifdef _WIN32
  // The new name is composed; what code page 437 lacks is left and named.
  after["Café - Decomposed.mp3"] = "11";
  for (const char* kept : {"t04.mp3", "t05.mp3", "t06.mp3", "t07.mp3", "t08.mp3", "t09.mp3"}) after[kept] = before[kept];
  const std::string reason = "Not renamed (name not in code page 437): ";
  EXPECT_EQ(LinesBeforeTheCount(r), (std::vector<std::string>{
                                        ConsoleText(reason + "\"t04.mp3\" -> \"Søren Ø - Smørrebrød.mp3\""),
                                        ConsoleText(reason + "\"t05.mp3\" -> \"Preis - 5 €.mp3\""),
                                        ConsoleText(reason + "\"t06.mp3\" -> \"Кино - Группа крови.mp3\""),
                                        ConsoleText(reason + "\"t07.mp3\" -> \"Ελλάδα - Μουσική.mp3\""),
                                        ConsoleText(reason + "\"t08.mp3\" -> \"日本 - 音楽.mp3\""),
                                        ConsoleText(reason + "\"t09.mp3\" -> \"Party - Time 🎉.mp3\""),
                                    }));
  EXPECT_NE(r.out.find(CountLine(18, 12)), std::string::npos) << r.out;
#else
  // Names are bytes: every title is taken whole, as it is.
  after["Cafe\xCC\x81 - Decomposed.mp3"] = "11";
  after.insert({{"Søren Ø - Smørrebrød.mp3", "4"}, {"Preis - 5 €.mp3", "5"}, {"Кино - Группа крови.mp3", "6"},
                {"Ελλάδα - Μουσική.mp3", "7"}, {"日本 - 音楽.mp3", "8"}, {"Party - Time 🎉.mp3", "9"}});
  EXPECT_EQ(LinesBeforeTheCount(r), std::vector<std::string>{});
  EXPECT_NE(r.out.find(CountLine(18, 18)), std::string::npos) << r.out;
#endif
  EXPECT_EQ(ReadFiles(dir), after) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Kinds, Utf8Playlists,
                         testing::Values(Utf8PlaylistCase{"WithoutMark", "list.m3u", ""},
                                         Utf8PlaylistCase{"WithMark", "list.m3u", "\xEF\xBB\xBF"},
                                         Utf8PlaylistCase{"M3u8", "Liste.m3u8", ""}),
                         [](const testing::TestParamInfo<Utf8PlaylistCase>& info) {
                           return std::string(info.param.name);
                         });

// A path code page 437 cannot hold is written as the file's short name. The check
// after the run knows each entry's short name too, so it judges the line by the file
// it names: renamed, the run ends well; refused by cmd.exe (the new name is taken),
// the rename is named, the script kept. Had it missed the short name, the refused one
// would pass for done: the new name is there and the source is not to be seen.
TEST(PlaylistMode, ARenameOfAFileNamedByItsShortNameIsCheckedByThatFile) {
  SKIP_WITHOUT_INTERPRETER();
  SKIP_UNLESS_437();
  const std::string playlist = "#EXTM3U\r\n#EXTINF:1,Kino - Bände\r\nКино.mp3\r\n";
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "the new name taken" : "renamed");
    ScopedTempDir dir;
    Files before{{"list.m3u8", playlist}, {"Кино.mp3", "song"}};
    if (taken) before["Kino - Bände.mp3"] = "other";
    WriteFiles(dir, before);
    // The path as the script holds it: the short name where there is one.
    std::string path = "Кино.mp3";
    if (const std::optional<std::u16string> short_path = platform::ShortPathName(platform::Utf16FromUtf8(dir / path))) {
      const std::string full = platform::Utf8FromUtf16(*short_path);
      path = full.substr(full.find_last_of("\\/") + 1);
    }
#ifdef _WIN32
    ASSERT_NE(path, "Кино.mp3") << "no short name: the test shows nothing";
#endif
    const RunResult r = WithInterpreter(dir, {"list.m3u8"});
    Files after = before;
    if (!taken) {
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_EQ(AfterCountLine(r), kGoodBye) << r.err;
      after.erase("Кино.mp3");
      after["Kino - Bände.mp3"] = "song";
      EXPECT_EQ(ReadFiles(dir), after);
      continue;
    }
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(AfterCountLine(r), ConsoleText("Not renamed (the new name exists): \"" + path + "\" -> \"Kino - Bände.mp3\"") +
                                     "\r\n" + NotDoneSummary(1, 1) + kGoodBye)
        << r.err;
    const std::optional<std::string> script = ReadFile(dir / "Kalvo.Bat");
    ASSERT_TRUE(script.has_value());
    EXPECT_NE(script->find("ren \"" + path + "\" "), std::string::npos) << *script;
    after["Kalvo.Bat"] = *script;
    EXPECT_EQ(ReadFiles(dir), after);
  }
}

// A playlist's name in Cyrillic reaches it, and so does one named without its ".m3u".
TEST(PlaylistMode, APlaylistNamedInAnyScriptOpens) {
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3\n";
  WriteFiles(dir, {{"Кино.m3u", playlist}, {"日本 🎉.m3u8", playlist}});
  for (const char* name : {"Кино.m3u", "Кино", "日本 🎉"}) {
    const RunResult r = Preview(dir, {name});
    EXPECT_EQ(r.exit_code, 0) << name << "\n" << r.out;
    EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"a.mp3\" \"Artist - Song.mp3\"\r\n") << name;
  }
  const RunResult missing = Preview(dir, {"Группа"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find(ConsoleText("\r\nFile open error: Группа.m3u\r\n")), std::string::npos) << missing.out;
}

#ifdef _WIN32
// A legacy playlist, written in the ANSI code page 1252 as Windows' players write
// ".m3u" files, is converted by the same rules: Björk becomes the file Björk.
TEST(PlaylistMode, ACp1252PlaylistIsTakenAsWrittenInTheAnsiCodePage) {
  SKIP_UNLESS_437();
  ScopedTempDir dir;
  const std::string playlist =
      "#EXTM3U\r\n"
      "#EXTINF:1,Bj\xF6rk - J\xF3ga\r\nt01.mp3\r\n"
      "#EXTINF:1,Caf\xE9 - Ni\xF1o\r\nCaf\xE9.mp3\r\n"
      "#EXTINF:1,Preis - 5 \x80\r\nt02.mp3\r\n"
      "#EXTINF:1,Bande - \xDC" "ber\r\nB\xE4nde\\t03.mp3\r\n"
      "#EXTINF:1,S\xF8ren - \xD8\r\nt04.mp3\r\n";
  WriteFiles(dir, {{"alt.m3u", playlist}, {"t01.mp3", "1"}, {"Café.mp3", "C"}, {"t02.mp3", "2"}, {"Bände/", ""},
                   {"Bände/t03.mp3", "3"}, {"t04.mp3", "4"}});
  const RunResult r = WithInterpreter(dir, {"alt"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFiles(dir), (Files{{"alt.m3u", playlist}, {"Björk - Jóga.mp3", "1"}, {"Café - Niño.mp3", "C"},
                                   {"t02.mp3", "2"}, {"Bände/", ""}, {"Bände/Bande - Über.mp3", "3"},
                                   {"t04.mp3", "4"}}))
      << r.out << r.err;
  // The console is given the names as characters, not as the playlist's bytes.
  EXPECT_EQ(LinesBeforeTheCount(r),
            (std::vector<std::string>{
                ConsoleText("Not renamed (name not in code page 437): \"t02.mp3\" -> \"Preis - 5 €.mp3\""),
                ConsoleText("Not renamed (name not in code page 437): \"t04.mp3\" -> \"Søren - Ø.mp3\"")}));
  EXPECT_NE(r.out.find(CountLine(5, 3)), std::string::npos) << r.out;
}

// A path code page 437 lacks, of a file that is not there, has no short name either.
TEST(PlaylistMode, APathTheCodePageLacksWithoutAShortNameGetsNoCommand) {
  SKIP_UNLESS_437();
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Artist - Song\nНет.mp3\n#EXTINF:1,Artist - Here\nЕсть.mp3\n";
  WriteFiles(dir, {{"list.m3u8", playlist}, {"Есть.mp3", "here"}});
  const RunResult r = Preview(dir, {"-f", "list.m3u8"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::string script = ReadFile(dir / "Kalvo.Bat").value_or("");
  const std::vector<std::string> lines = testing_support::SplitCrLf(script);
  ASSERT_EQ(lines.size(), 2u) << script;
  // The second file is reached by its short name, which code page 437 holds.
  EXPECT_TRUE(lines[1].starts_with("ren \"") && lines[1].ends_with("\" \"Artist - Here.mp3\"")) << lines[1];
  EXPECT_EQ(LinesBeforeTheCount(r), std::vector<std::string>{ConsoleText(
                                        "Not renamed (path not in code page 437): \"Нет.mp3\" -> \"Artist - Song.mp3\"")});
  EXPECT_NE(r.out.find(CountLine(2, 1)), std::string::npos) << r.out;
}

// The names a run creates are those its script's commands give: an entry whose line
// the code page refuses creates nothing, so a later path of its new name is the file
// already there; and a decomposed new name creates the composed file, which a later
// path naming it would rename a second time.
TEST(PlaylistMode, TheFilesARunCreatesAreThoseItsConvertedCommandsName) {
  SKIP_WITHOUT_INTERPRETER();
  SKIP_UNLESS_437();
  ScopedTempDir dir;
  const std::string playlist =
      "#EXTM3U\n#EXTINF:1,Party - Time 🎉\nt1.mp3\n#EXTINF:1,Band - Song\nParty - Time 🎉.mp3\n"
      "#EXTINF:1,Cafe\xCC\x81 - Decomposed\nt2.mp3\n#EXTINF:1,Other - Song\nCaf\xC3\xA9 - Decomposed.mp3\n";
  WriteFiles(dir, {{"list.m3u8", playlist}, {"t1.mp3", "1"}, {"Party - Time 🎉.mp3", "P"}, {"t2.mp3", "2"}});
  const RunResult r = WithInterpreter(dir, {"-f", "list.m3u8"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(ReadFiles(dir), (Files{{"list.m3u8", playlist},
                                   {"t1.mp3", "1"},
                                   {"Band - Song.mp3", "P"},
                                   {"Caf\xC3\xA9 - Decomposed.mp3", "2"}}))
      << r.out << r.err;
  EXPECT_EQ(LinesBeforeTheCount(r),
            (std::vector<std::string>{
                ConsoleText("Not renamed (name not in code page 437): \"t1.mp3\" -> \"Party - Time 🎉.mp3\""),
                ConsoleText("Not renamed (names a file this run creates): \"Caf\xC3\xA9 - Decomposed.mp3\" -> "
                            "\"Other - Song.mp3\"")}));
  EXPECT_NE(r.out.find(CountLine(4, 2)), std::string::npos) << r.out;
}

// The encoding is the whole file's: one byte that is no UTF-8 makes every line ANSI,
// and UTF-8 read as 1252 holds characters that code page 437 lacks.
TEST(PlaylistMode, OneStrayByteMakesTheWholePlaylistAnsi) {
  SKIP_UNLESS_437();
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Caf\xC3\xA9\na.mp3\n#EXTINF:1,Bj\xF6rk\nb.mp3\n";
  WriteFiles(dir, {{"mixed.m3u", playlist}});
  const RunResult r = Preview(dir, {"-f", "mixed.m3u"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"b.mp3\" \"Bj\x94rk.mp3\"\r\n");
  EXPECT_EQ(LinesBeforeTheCount(r), std::vector<std::string>{ConsoleText(
                                        "Not renamed (name not in code page 437): \"a.mp3\" -> \"CafÃ©.mp3\"")});
}

// A ".m3u8" playlist is UTF-8 by its name; a line that is not gets no command.
TEST(PlaylistMode, ALineOfAUtf8PlaylistThatIsNotUtf8GetsNoCommand) {
  ScopedTempDir dir;
  const std::string playlist = "#EXTM3U\n#EXTINF:1,Bj\xF6rk\na.mp3\n#EXTINF:1,Caf\xC3\xA9\nb.mp3\n";
  WriteFiles(dir, {{"list.m3u8", playlist}});
  const RunResult r = Preview(dir, {"-f", "list.m3u8"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ReadFile(dir / "Kalvo.Bat"), "@Echo Off\r\nren \"b.mp3\" \"Caf\x82.mp3\"\r\n");
  // The line is not UTF-8 as a whole: the console shows its bytes as they are.
  EXPECT_EQ(LinesBeforeTheCount(r),
            std::vector<std::string>{ConsoleText("Not renamed (not UTF-8): \"a.mp3\" -> \"Bj\xF6rk.mp3\"")});
  EXPECT_NE(r.out.find(CountLine(2, 1)), std::string::npos) << r.out;
}
#endif

// --- Real playlists: our own, and those written by other software -------------------

// Every line after the first is one ren command with two quoted names, the second a
// plain file name, and no lone % is left for an interpreter to expand; the count line
// counts the ren lines. Gives the number of ren lines.
int ExpectWellFormedScript(const std::string& script, const std::string& out, const std::string& label) {
  const std::string header = "@Echo Off\r\n";
  EXPECT_EQ(script.rfind(header, 0), 0u) << label;
  int renames = 0;
  std::size_t pos = header.size();
  while (pos < script.size()) {
    const std::size_t end = script.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << label << ": last line without CR LF";
      break;
    }
    const std::string_view line = std::string_view(script).substr(pos, end - pos);
    ++renames;
    // ren "PATH" "NEW": PATH holds no quote (so the first `" "` ends it), NEW no quote,
    // separator or wildcard either.
    const std::string_view start = "ren \"", between = "\" \"";
    const std::size_t split = line.find(between);
    const bool shaped = line.starts_with(start) && line.size() > start.size() + between.size() + 1 &&
                        line.back() == '"' && split != std::string_view::npos;
    const std::string_view path = shaped ? line.substr(start.size(), split - start.size()) : "";
    const std::string_view new_name = shaped ? line.substr(split + 3, line.size() - split - 4) : "";
    EXPECT_TRUE(shaped && !new_name.empty() && path.find_first_of("\"\r\n") == std::string_view::npos &&
                new_name.find_first_of("\"\r\n/\\*?") == std::string_view::npos)
        << label << ": " << line;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] != '%') {
        ++i;
        continue;
      }
      std::size_t run = 0;
      while (i < line.size() && line[i] == '%') ++run, ++i;
      EXPECT_EQ(run % 2, 0u) << label << ": " << line;
    }
    pos = end + 2;
  }
  const std::string counted = " " + std::to_string(renames) + " entries convertable!\r\n" + kGoodBye;
  EXPECT_NE(out.find(counted), std::string::npos) << label << ": " << renames << " ren lines\n" << out;
  return renames;
}

// Previews `file` with no options and with all of them; gives the ren lines of the
// first run.
int ExpectPreviewsWellFormed(const std::filesystem::path& file) {
  const std::string bytes = ReadFile(file.string()).value_or("");
#ifdef _WIN32
  // Every start under Wine is slow; the run with every option set covers the most.
  const std::vector<std::vector<std::string>> option_sets = {{"-f", "-s", "-u", "-v"}};
#else
  const std::vector<std::vector<std::string>> option_sets = {{}, {"-f", "-s", "-u", "-v"}};
#endif
  int first_renames = -1;
  for (const std::vector<std::string>& options : option_sets) {
    ScopedTempDir dir;
    WriteFile(dir / "list.m3u", bytes);
    std::vector<std::string> args = options;
    args.push_back("list.m3u");
    const RunResult r = Preview(dir, args);
    const std::string label = file.filename().string() + (options.empty() ? "" : " -f -s -u -v");
    EXPECT_EQ(r.exit_code, 0) << label << "\n" << r.out << r.err;
    const int renames = ExpectWellFormedScript(ReadFile(dir / "Kalvo.Bat").value_or(""), r.out, label);
    if (first_renames < 0) first_renames = renames;
  }
  return first_renames;
}

// Our own playlists (tests/e2e/playlists, written by make_playlists.py there), one per
// trait of real ones, each but the UTF-16 one with a plain entry that every build renames.
struct OwnPlaylist {
  const char* name;
  const char* file;
  bool renames;
};

void PrintTo(const OwnPlaylist& p, std::ostream* os) { *os << p.file; }

class OwnPlaylists : public testing::TestWithParam<OwnPlaylist> {};

const OwnPlaylist kOwnPlaylists[] = {
    {"Utf8WithBomAndCrLf", "utf8-bom-crlf.m3u8", true},
    {"Utf8WithoutBomAndLf", "utf8-lf.m3u", true},
    {"Cp1252AndCrLf", "cp1252-crlf.m3u", true},
    {"CrOnlyLineEnds", "cr-only.m3u", true},
    {"Utf16WithBom", "utf16le-bom.m3u", false},
    {"LongLines", "long-lines.m3u", true},
    {"WindowsPaths", "windows-paths.m3u", true},
    {"ExtendedAttributes", "extended-attributes.m3u", true},
};

TEST_P(OwnPlaylists, GiveAWellFormedScript) {
  const int renames = ExpectPreviewsWellFormed(std::filesystem::path(SONVIA_OWN_PLAYLISTS) / GetParam().file);
  if (GetParam().renames) {
    EXPECT_GT(renames, 0) << GetParam().file;
  }
}

INSTANTIATE_TEST_SUITE_P(Traits, OwnPlaylists, testing::ValuesIn(kOwnPlaylists),
                         [](const testing::TestParamInfo<OwnPlaylist>& info) { return std::string(info.param.name); });

TEST(OwnPlaylistFiles, EachHasItsRow) {
  std::vector<std::string> files, rows;
  for (const auto& entry : std::filesystem::directory_iterator(SONVIA_OWN_PLAYLISTS))
    if (entry.path().filename().string().find(".m3u") != std::string::npos) files.push_back(entry.path().filename().string());
  for (const OwnPlaylist& p : kOwnPlaylists) rows.push_back(p.file);
  std::sort(files.begin(), files.end());
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(files, rows);
}

// The corpus of playlists written by other software (shared/corpus/playlists beside the
// repository, or $SONVIA_PLAYLIST_CORPUS): their files, kept out of the repository.
std::filesystem::path CorpusDir() {
  const char* dir = std::getenv("SONVIA_PLAYLIST_CORPUS");
  return dir != nullptr && *dir != '\0' ? dir : SONVIA_DEFAULT_PLAYLIST_CORPUS;
}

TEST(Corpus, EveryPlaylistGivesAWellFormedScript) {
  if (!std::filesystem::is_directory(CorpusDir()))
    GTEST_SKIP() << "no corpus of others' playlists at " << CorpusDir()
                 << ": only this extra check is lost (OwnPlaylists ran)";
  int playlists = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
    if (entry.path().filename().string().find(".m3u") == std::string::npos) continue;
    ++playlists;
    ExpectPreviewsWellFormed(entry.path());
  }
  EXPECT_GT(playlists, 0);
}

}  // namespace
