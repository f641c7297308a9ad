// The scan in-process: a playlist in a scratch directory, the script compared byte for
// byte, the counts, and the file errors that must stop the scan.
#include "tool/playlist.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <string>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "tests/support/scoped_console.h"
#include "tests/support/test_support.h"
#include "tool/options.h"

namespace tool {
namespace {

using testing_support::ListDir;
using testing_support::MakeDir;
using testing_support::ScopedCurrentDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr const char* kHeader = "@Echo Off\r\n";
const std::string kInTheWay =
    "File create error: kalvo.bat (a file of that name is in the way and is not a script Sonvia left)";
const std::string kHeldByAnotherRun = "File create error: kalvo.bat (another run is using it)";

class ScanTest : public testing::Test {
 protected:
  ScanTest() : cwd_(dir_.path()) { platform::TakeIoError(); }
  ~ScanTest() override {
    platform::ClearFileFaults();
    platform::TakeIoError();
  }

  // The scan of `name` with options_, its script closed after it, as a preview leaves it.
  ScanOutcome ScanFile(const std::string& name) {
    platform::TextFile script;
    const ScanOutcome outcome = ScanPlaylist(name, ConvertOptionsFor(options_), script);
    EXPECT_EQ(script.IsOpen(), outcome.ok);
    if (script.IsOpen()) script.Close();
    EXPECT_EQ(platform::TakeIoError(), 0);
    return outcome;
  }
  ScanOutcome Scan(std::string_view playlist) {
    WriteFile("list.m3u", playlist);
    return ScanFile("list.m3u");
  }
  std::string Script() { return ReadFile(kScriptName).value_or("<no script>"); }
  bool ScriptExists() { return ReadFile(kScriptName).has_value(); }

  Options options_;  // as a command line without options sets them
  testing_support::ScopedTempDir dir_;
  testing_support::ScopedCurrentDir cwd_;
};

struct ScanCase {
  const char* name;
  std::string playlist;
  std::string script_lines;  // after "@Echo Off"
  int32_t entries_read, rename_count;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanTable : public ScanTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTable, WritesTheScriptAndCounts) {
  const ScanCase& c = GetParam();
  const ScanOutcome outcome = Scan(c.playlist);
  ASSERT_TRUE(outcome.ok) << outcome.fatal_message.str();
  EXPECT_EQ(Script(), kHeader + c.script_lines);
  EXPECT_EQ(outcome.counts.entries_read, c.entries_read);
  EXPECT_EQ(outcome.counts.rename_count, c.rename_count);
}

const std::string kSong = "#EXTINF:1,Artist - Song";
const std::string kSongRen = "ren \"a.mp3\" \"Artist - Song.mp3\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    Playlists, ScanTable,
    testing::Values(
        ScanCase{"FiveLineExample",
                 "#EXTM3U\r\n#EXTINF:215,Artist Name - Song Title\r\nTrack01.mp3\r\n#EXTINF:100,A - B\r\n"
                 "C:\\Music\\Track 01.mp3\r\n",
                 "ren \"Track01.mp3\" \"Artist Name - Song Title.mp3\"\r\n", 2, 1},
        ScanCase{"Empty", "", "", 1, 0},
        ScanCase{"HeaderOnly", "#EXTM3U\r\n", "", 1, 0},
        ScanCase{"NoLineEndAtTheEnd", "#EXTM3U\n" + kSong + "\na.mp3", kSongRen, 1, 1},
        ScanCase{"TrailingEmptyLineCounts", "#EXTM3U\n" + kSong + "\na.mp3\n\n", kSongRen, 2, 1},
        ScanCase{"CrOnlyLineEnds", "#EXTM3U\r" + kSong + "\ra.mp3\rplain\r", kSongRen, 2, 1},
        ScanCase{"MixedLineEnds", "#EXTM3U\n\r" + kSong + "\r\na.mp3\n\rx\r", kSongRen, 4, 1},
        ScanCase{"Byte26AfterAPathLineEnds", "#EXTM3U\n" + kSong + "\na.mp3\n\x1A" + kSong + "\nb.mp3\n",
                 kSongRen, 1, 1},
        ScanCase{"Byte26AfterAPlainLineEnds", "#EXTM3U\nplain\n\x1A" + kSong + "\na.mp3\n", "", 1, 0},
        ScanCase{"Byte26InsideALine", "#EXTM3U\n#EXTINF:1,Artist\x1A - Song\na.mp3\nx\x1Ay\n", kSongRen, 2, 1},
        ScanCase{"Byte26StartingAPathLine", "#EXTM3U\n" + kSong + "\n\x1A" "a.mp3\nz\n",
                 "ren \"\x1A" "a.mp3\" \"Artist - Song.mp3\"\r\n", 2, 1},
        ScanCase{"LongPlainLine", "#EXTM3U\n" + std::string(300, 'p') + "\n" + kSong + "\na.mp3\n", kSongRen, 2, 1},
        ScanCase{"LongEntryLineIsCut", "#EXTM3U\n#EXTINF:1," + std::string(290, 't') + "\nshort.mp3\n",
                 "ren \"short.mp3\" \"" + std::string(245, 't') + ".mp3\"\r\n", 1, 1},
        // The cut at 255 falls inside U+20AC: the character goes whole.
        ScanCase{"LongEntryLineCutInsideAUtf8Character",
                 "#EXTM3U\n#EXTINF:1," + std::string(244, 't') + "\xE2\x82\xAC more\nshort.mp3\n",
                 "ren \"short.mp3\" \"" + std::string(244, 't') + ".mp3\"\r\n", 1, 1},
        ScanCase{"PathLongerThan255GivesNoLine",
                 "#EXTM3U\n#EXTINF:1,Artist - Song\n" + std::string(260, 'p') + ".mp3\n" + kSong + "\na.mp3\n",
                 kSongRen, 2, 1},
        ScanCase{"PathNamingTheScriptGivesNoLine",
                 "#EXTM3U\n#EXTINF:1,Artist - Song\na.mp3/../Kalvo.Bat\n" + kSong + "\na.mp3\n", kSongRen, 2, 1},
        ScanCase{"EntryLineLast", "#EXTM3U\n" + kSong + "\n", "", 1, 0},
        ScanCase{"EntryLineLastWithoutLineEnd", "#EXTM3U\n" + kSong, "", 1, 0},
        ScanCase{"TwoEntryLinesInARow", "#EXTM3U\n#EXTINF:1,A - B\n" + kSong + "\na.mp3\n", "", 2, 0},
        ScanCase{"LowerCaseTagIsAPlainLine", "#EXTM3U\n#extinf:1,Artist - Song\na.mp3\n", "", 2, 0},
        ScanCase{"FirstLineIsNeverAnEntry", kSong + "\na.mp3\n", "", 1, 0},
        ScanCase{"PlainM3u", "a.mp3\nb.mp3\nc.mp3\n", "", 2, 0},
        ScanCase{"UnsafePathIsNotCounted", "#EXTM3U\n#EXTINF:1,Artist - Song\nq\"x.mp3\n" + kSong + "\na.mp3\n",
                 kSongRen, 2, 1}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// An entry line is read as a view of the playlist's buffer, and reading its path line
// may refill that buffer. Entries sit across every offset where a buffer could end:
// the end falls in the entry line, between its CR and LF, right after it, or in the
// path line.
TEST_F(ScanTest, EntriesSplitByARefillConvert) {
  struct Split {
    const char* name;
    int from_entry_end;  // where the buffer ends, counted from the end of the entry line
  };
  for (const Split split : {Split{"InTheEntryLine", -10}, Split{"BetweenCrAndLf", -1}, Split{"AfterTheEntryLine", 0},
                            Split{"InThePathLine", 3}}) {
    std::string playlist = "#EXTM3U\r\n", expected = kHeader;
    int renamed = 0;
    for (std::size_t boundary = std::size_t{1} << 12; boundary <= std::size_t{1} << 20; boundary *= 2) {
      const std::string title = "Artist - Song " + std::to_string(boundary);
      const std::string entry = "#EXTINF:1," + title + "\r\n";
      const std::size_t entry_end = boundary - static_cast<std::size_t>(split.from_entry_end);
      playlist += testing_support::PaddingLines(entry_end - entry.size() - playlist.size());
      playlist += entry + "a.mp3\r\n";
      expected += "ren \"a.mp3\" \"" + title + ".mp3\"\r\n";
      ++renamed;
    }
    const ScanOutcome outcome = Scan(playlist);
    ASSERT_TRUE(outcome.ok) << split.name;
    EXPECT_TRUE(Script() == expected) << split.name;
    EXPECT_EQ(outcome.counts.rename_count, renamed) << split.name;
  }
}

// A path line longer than 255 characters gets no command; it is named whole, with the
// name its own extension would have given.
TEST_F(ScanTest, APathTooLongIsNamedWhole) {
  testing_support::ScopedVirtualConsole console;
  options_.force_rename = true;
  const std::string path = std::string(300, 'p') + ".mp3";
  const ScanOutcome outcome = Scan("#EXTM3U\n#EXTINF:1,Artist - Song\n" + path + "\n" + kSong + "\na.mp3\n");
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(Script(), kHeader + kSongRen);
  EXPECT_EQ(outcome.counts.rename_count, 1);
  EXPECT_EQ(console->output(),
            "Not renamed (path longer than 255 characters): \"" + path + "\" -> \"Artist - Song.mp3\"\r\n");
}

TEST_F(ScanTest, OptionsComeFromTheCommandLine) {
  options_ = ReadArguments({"-f", "list.m3u", "-s", "-u"}).options;
  ASSERT_TRUE(Scan("#EXTM3U\n#EXTINF:1,A - B\nlong-path-name.mp3\n").ok);
  EXPECT_EQ(Script(), std::string(kHeader) + "ren \"long-path-name.mp3\" \"B_-_A.mp3\"\r\n");
}

// What may stand where the script is to be created: only a script a preview left
// behind is replaced; anything else ends the scan with nothing written or changed.
struct ExistingCase {
  const char* name;
  testing_support::Files before;  // besides the playlist
  bool replaced;
};

void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }

class ExistingScript : public ScanTest, public testing::WithParamInterface<ExistingCase> {};

const std::string kLeftBehind = std::string(kHeader) + "ren \"x.mp3\" \"An old, longer name than the new one.mp3\"\r\n";

TEST_P(ExistingScript, IsReplacedOnlyWhenAPreviewLeftIt) {
  const ExistingCase& c = GetParam();
  testing_support::Populate(dir_.path(), c.before);
  const std::string playlist = "#EXTM3U\n" + kSong + "\na.mp3\n";
  const ScanOutcome outcome = Scan(playlist);
  testing_support::Files after = c.before;
  if (c.replaced) {
    // Renamed over the left-behind script, the new one has its name.
    ASSERT_TRUE(outcome.ok) << outcome.fatal_message.str();
    after = {{c.before.begin()->first, kHeader + kSongRen}};
    EXPECT_EQ(outcome.script_name, c.before.begin()->first);
  } else {
    EXPECT_EQ(outcome.fatal_message, kInTheWay);
  }
  after["list.m3u"] = playlist;
  EXPECT_EQ(testing_support::Snapshot(dir_.path()), after);
  EXPECT_FALSE(platform::IoErrorPending());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ExistingScript,
    testing::Values(
        ExistingCase{"LeftBehindScript", {{kScriptName, kLeftBehind}}, true},
        ExistingCase{"LeftBehindHeaderOnly", {{kScriptName, kHeader}}, true},
        ExistingCase{"LeftBehindInOtherLetterCase", {{"KALVO.BAT", kLeftBehind}}, true},
        ExistingCase{"UsersFile", {{kScriptName, "old contents that are longer than the new script\r\n"}}, false},
        ExistingCase{"UsersFileInOtherLetterCase", {{"kalvo.bat", "my own notes\r\n"}}, false},
        ExistingCase{"EmptyFile", {{kScriptName, ""}}, false},
        ExistingCase{"ScriptWithAnotherCommand", {{kScriptName, kLeftBehind + "del \"x.mp3\"\r\n"}}, false},
        ExistingCase{"ScriptWithAnEmptyLine", {{kScriptName, kLeftBehind + "\r\n"}}, false},
        ExistingCase{"ScriptWithMoreAfterByte26", {{kScriptName, kLeftBehind + "\x1A" "notes"}}, false},
        ExistingCase{"HeaderInOtherLetterCase", {{kScriptName, "@echo off\r\n"}}, false},
        ExistingCase{"Directory", {{std::string(kScriptName) + "/", ""}}, false}),
    [](const testing::TestParamInfo<ExistingCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// Where names keep their letter case, every entry named like the script must be one a
// preview left. The new script takes the place of the one of exactly its name, or
// else of the first by name, and the commands name it as it is; the others stay,
// untouched, since an interpreter takes an exact name first.
TEST_F(ScanTest, LeftBehindScriptsInOtherLetterCases) {
  const std::string old_other = std::string(kHeader) + "ren \"y.mp3\" \"Another, longer old name.mp3\"\r\n";
  WriteFile("KALVO.BAT", kLeftBehind);
  WriteFile("kalvo.bat", old_other);
  ScanOutcome outcome = Scan("#EXTM3U\n");
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.script_name, "KALVO.BAT");
  EXPECT_EQ(ReadFile("KALVO.BAT"), kHeader);
  EXPECT_EQ(ReadFile("kalvo.bat"), old_other);
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"KALVO.BAT", "kalvo.bat", "list.m3u"}));

  WriteFile(kScriptName, kLeftBehind);
  outcome = Scan("#EXTM3U\n" + kSong + "\na.mp3\n");
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.script_name, kScriptName);
  EXPECT_EQ(Script(), kHeader + kSongRen);
  EXPECT_EQ(ReadFile("kalvo.bat"), old_other);

  WriteFile("kalvo.bat", "mine\r\n");
  EXPECT_EQ(Scan("#EXTM3U\n").fatal_message, kInTheWay);
  EXPECT_EQ(ReadFile("kalvo.bat"), "mine\r\n");
  EXPECT_EQ(Script(), kHeader + kSongRen);
}

// The script is never written through a symbolic link, to a file or to anything else.
TEST_F(ScanTest, ScriptIsNeverCreatedThroughALink) {
  for (const char* target : {"../notes.txt", "missing.txt", "/dev/null", "sub"}) {
    testing_support::ScopedTempDir outside;
    WriteFile(outside / "notes.txt", "my notes");
    MakeDir(outside / "work/sub");
    ScopedCurrentDir in(outside / "work");
    ASSERT_EQ(symlink(target, kScriptName), 0);
    WriteFile("list.m3u", "#EXTM3U\n" + kSong + "\na.mp3\n");
    EXPECT_EQ(ScanFile("list.m3u").fatal_message, kInTheWay) << target;
    EXPECT_EQ(ReadFile(outside / "notes.txt"), "my notes") << target;
    const std::string link = std::string(kScriptName) + (std::string(target) == "sub" ? "/" : "");
    EXPECT_EQ(ListDir(outside / "work"), (std::vector<std::string>{link, "list.m3u", "sub/"})) << target;
    EXPECT_EQ(ListDir(outside / "work/sub"), std::vector<std::string>{}) << target;
  }
}

// A link to a script a preview left counts as a link, not as the script.
TEST_F(ScanTest, LinkToALeftBehindScriptIsNoScript) {
  WriteFile("old.bat", kLeftBehind);
  ASSERT_EQ(symlink("old.bat", kScriptName), 0);
  EXPECT_EQ(Scan("#EXTM3U\n").fatal_message, kInTheWay);
  EXPECT_EQ(ReadFile("old.bat"), kLeftBehind);
}
#endif

TEST_F(ScanTest, OpenAndCreateErrors) {
  EXPECT_EQ(ScanFile("missing.m3u").fatal_message, "File open error: missing.m3u");
  EXPECT_FALSE(ScriptExists());

  testing_support::MakeDir("folder.m3u");
  EXPECT_EQ(ScanFile("folder.m3u").fatal_message, "File open error: folder.m3u");

  platform::RaiseIoError(5);
  EXPECT_EQ(ScanFile("list.m3u").fatal_message, "File access error: list.m3u");
  EXPECT_FALSE(platform::IoErrorPending());

  testing_support::MakeDir(kScriptName);
  const ScanOutcome outcome = Scan("#EXTM3U\n");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.fatal_message, kInTheWay);
}

// A file error in the middle of the scan: it stops there, the script is deleted so
// that nothing half-written runs, and the run ends with the file's error.
struct FaultCase {
  const char* name;
  char kind;
  int nth;
  uint16_t code;
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ScanFaults : public ScanTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(ScanFaults, StopAndDeleteTheScript) {
  const FaultCase& c = GetParam();
  WriteFile("list.m3u", "#EXTM3U\n" + kSong + "\na.mp3\nplain\n" + kSong + "\na.mp3\n" + kSong + "\na.mp3\n");
  platform::InjectFileFault(c.kind, c.nth, c.code);
  const ScanOutcome outcome = ScanFile("list.m3u");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.fatal_message, c.message);
  EXPECT_FALSE(ScriptExists());
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"list.m3u"});
  EXPECT_FALSE(platform::IoErrorPending());
  EXPECT_LE(outcome.counts.entries_read, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Injected, ScanFaults,
    testing::Values(FaultCase{"ReadingTheHeader", 'r', 1, 100, "File read error: list.m3u"},
                    FaultCase{"ReadingAnEntryLine", 'r', 2, 100, "File read error: list.m3u"},
                    FaultCase{"ReadingAPathLine", 'r', 3, 100, "File read error: list.m3u"},
                    FaultCase{"ReadingAPlainLine", 'r', 4, 100, "File read error: list.m3u"},
                    FaultCase{"WritingTheFirstLine", 'w', 1, 101, "File write error: kalvo.bat"},
                    FaultCase{"WritingARenLine", 'w', 3, 101, "File write error: kalvo.bat"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST_F(ScanTest, FullDiskFoundAtCloseDeletesTheScript) {
  // The script's lines are buffered, so a full disk may show only when it is closed. A
  // file-size limit of 0 fails every write to a file as a full disk does (SIGXFSZ
  // ignored, as the program's start-up ignores it).
  WriteFile("list.m3u", "#EXTM3U\n" + kSong + "\na.mp3\n");
  const auto saved_signal = signal(SIGXFSZ, SIG_IGN);
  rlimit saved_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit none = saved_limit;
  none.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  const ScanOutcome outcome = ScanFile("list.m3u");
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  signal(SIGXFSZ, saved_signal);
  EXPECT_EQ(outcome.fatal_message, "File write error: kalvo.bat");
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"list.m3u"});
}
#endif

}  // namespace
}  // namespace tool
