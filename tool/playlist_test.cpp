// The scan in-process: a playlist in a scratch directory, the script compared byte for
// byte, the counts, and the file errors that must stop the scan.
#include "tool/playlist.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "tests/support/test_support.h"
#include "tool/options.h"

namespace tool {
namespace {

using testing_support::ListDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr const char* kHeader = "@Echo Off\r\n";

class ScanTest : public testing::Test {
 protected:
  ScanTest() : cwd_(dir_.path()) {
    ResetOptions();
    platform::TakeIoError();
  }
  ~ScanTest() override {
    platform::ClearFileFaults();
    platform::TakeIoError();
    ResetOptions();
  }

  ScanOutcome Scan(std::string_view playlist) {
    WriteFile("list.m3u", playlist);
    return ScanPlaylist("list.m3u");
  }
  std::string Script() { return ReadFile(kScriptName).value_or("<no script>"); }
  bool ScriptExists() { return ReadFile(kScriptName).has_value(); }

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
  EXPECT_EQ(EntriesRead, c.entries_read);
  EXPECT_EQ(RenameCount, c.rename_count);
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
    EXPECT_EQ(RenameCount, renamed) << split.name;
    ResetOptions();  // the counts start again
  }
}

TEST_F(ScanTest, OptionsComeFromTheCommandLine) {
  ForceRename = SwapArtistTitle = UseUnderscores = true;
  ASSERT_TRUE(Scan("#EXTM3U\n#EXTINF:1,A - B\nlong-path-name.mp3\n").ok);
  EXPECT_EQ(Script(), std::string(kHeader) + "ren \"long-path-name.mp3\" \"B_-_A.mp3\"\r\n");
}

TEST_F(ScanTest, ExistingScriptIsEmptied) {
  WriteFile(kScriptName, "old contents that are longer than the new script\r\n");
  ASSERT_TRUE(Scan("#EXTM3U\n").ok);
  EXPECT_EQ(Script(), kHeader);
}

TEST_F(ScanTest, OpenAndCreateErrors) {
  EXPECT_EQ(ScanPlaylist("missing.m3u").fatal_message, "File open error: missing.m3u");
  EXPECT_FALSE(ScriptExists());

  testing_support::MakeDir("folder.m3u");
  EXPECT_EQ(ScanPlaylist("folder.m3u").fatal_message, "File open error: folder.m3u");

  platform::RaiseIoError(5);
  EXPECT_EQ(ScanPlaylist("list.m3u").fatal_message, "File access error: list.m3u");
  EXPECT_FALSE(platform::IoErrorPending());

  testing_support::MakeDir(kScriptName);
  const ScanOutcome outcome = Scan("#EXTM3U\n");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.fatal_message, "File create error: kalvo.bat");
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
  const ScanOutcome outcome = ScanPlaylist("list.m3u");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.fatal_message, c.message);
  EXPECT_FALSE(ScriptExists());
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"list.m3u"});
  EXPECT_FALSE(platform::IoErrorPending());
  EXPECT_LE(EntriesRead, 3);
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
  // The script's lines are buffered, so a full disk may show only when it is closed.
  ASSERT_EQ(symlink("/dev/full", kScriptName), 0);
  const ScanOutcome outcome = Scan("#EXTM3U\n" + kSong + "\na.mp3\n");
  EXPECT_EQ(outcome.fatal_message, "File write error: kalvo.bat");
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"list.m3u"});
}
#endif

}  // namespace
}  // namespace tool
