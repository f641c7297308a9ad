// sonvia -d run the way a user runs it: in a scratch directory with real folders and
// files, the moves carried out by the interpreter, sonvia-cmd on POSIX and cmd.exe on
// Windows. Most cases are rows: the folders before, the arguments, the console lines
// and the folders after. What a row cannot say (paths as long as the scratch
// directory allows, an order only the search knows, what the interpreter was handed)
// follows as tests of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/dir_search.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::ConsoleText;
using testing_support::Files;
using testing_support::HoldsHere;
using testing_support::MakeDir;
using testing_support::Only;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::Snapshot;
using testing_support::ScopedTempDir;
using Lines = std::vector<std::string>;

// The rule's byte 255 as names hold it: the byte on POSIX; on Windows, whose names are
// characters, U+00FF (ÿ) in UTF-8.
#ifdef _WIN32
const std::string kY = "\xc3\xbf";
#else
const std::string kY = "\xff";
#endif

const std::string kMoved = "  Res=0 (io)/0 (dos)";
const std::string kNotRenamed = " - NOT RENAMED";
// The line of a move a serving interpreter could not take: it ended before it answered.
const std::string kServerEnded = "  Res=0 (io)/109 (dos)" + kNotRenamed;
const std::string kUnchanged = "  Res= - SKIPPED (unchanged)";
const std::string kNoName = "Directory \"\" does not exist using current directory";

Lines FatalScreen(const std::string& message) {
  return {"----=[ Sonvia - Fatal Error ]=" + std::string(48, '-'), "", message, "",
          "Internal version sonvia 1.4 2001/02/23 17:25:20"};
}

// The lines after the start-up lines (an empty line, the title line, an empty line).
Lines ModeLines(const RunResult& result) {
  Lines lines = testing_support::SplitCrLf(result.out);
  EXPECT_TRUE(result.out.empty() || result.out.ends_with("\r\n")) << "output ends mid-line: " << result.out;
  EXPECT_GE(lines.size(), 3u) << result.out;
  if (lines.size() >= 3) {
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1].rfind("----=[ ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "");
    lines.erase(lines.begin(), lines.begin() + 3);
  }
  return lines;
}

// Lines as the console writes them to redirected output.
Lines ConsoleLines(const Lines& lines) {
  Lines written;
  for (const std::string& line : lines) written.push_back(ConsoleText(line));
  return written;
}

// A line as a row expects it: "<dos>" stands for a DOS error code other than 0.
bool LineMatches(const std::string& expected, const std::string& actual) {
  const std::size_t at = expected.find("<dos>");
  if (at == std::string::npos) return expected == actual;
  const std::string head = expected.substr(0, at), tail = expected.substr(at + 5);
  if (actual.size() <= head.size() + tail.size() || !actual.starts_with(head) || !actual.ends_with(tail)) return false;
  const std::string code = actual.substr(head.size(), actual.size() - head.size() - tail.size());
  return code.find_first_not_of("0123456789") == std::string::npos && code != "0";
}

// The lines of the folders come in the order the platform's search yields them.
void ExpectLinesInAnyOrder(const Lines& expected, const Lines& actual) {
  ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
  std::vector<bool> used(actual.size(), false);
  for (const std::string& line : expected) {
    bool found = false;
    for (std::size_t i = 0; i < actual.size() && !found; ++i)
      if (!used[i] && LineMatches(line, actual[i])) used[i] = found = true;
    EXPECT_TRUE(found) << "no line like " << testing::PrintToString(line) << " in " << testing::PrintToString(actual);
  }
}

// A name of 150 characters with blanks, so that two of them make a command of over
// 300; it ends in a letter, since Windows drops a trailing blank.
std::string LongName() {
  std::string name;
  while (name.size() < 150) name += "Long Name ";
  name.resize(149);
  return name + "X";
}

std::string Replaced(std::string name, char from, char to) {
  std::replace(name.begin(), name.end(), from, to);
  return name;
}

struct Row {
  std::string name;
  Files before;                   // relative paths; a folder ends in "/"
  std::vector<std::string> args;  // "<dir>" stands for the scratch directory's path
  Lines head = {};                // the lines after the start-up lines, in this order
  Lines lines = {};               // then one line per folder, in any order
  Files after = {};               // everything in the scratch directory afterwards
  int exit_code = 0;
  std::string err = "";           // the interpreter's messages on standard error
  std::string comspec = "";       // empty: the build's interpreter; "<dir>" as in args
  std::map<std::string, std::optional<std::string>> env = {};
  Only only = Only::kEverywhere;
};

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

std::string WithDir(std::string text, const std::string& dir) {
  if (text.rfind("<dir>", 0) == 0) text.replace(0, 5, dir);
  return text;
}

class DirectoryModeRow : public testing::TestWithParam<Row> {};

TEST_P(DirectoryModeRow, ConvertsAsTheRowSays) {
  const Row& row = GetParam();
  if (!HoldsHere(row.only)) GTEST_SKIP() << "a case of the other platform";
  ScopedTempDir dir;
  bool refused = false;
  try {
    testing_support::Populate(dir.path(), row.before);
  } catch (...) {
    refused = true;
  }
  if (refused) GTEST_SKIP() << "this file system cannot hold these names";
  ASSERT_EQ(Snapshot(dir.path()), row.before);
  std::string comspec = WithDir(row.comspec, dir.path());
  if (comspec.empty()) {
    const std::optional<std::string> interpreter = testing_support::DefaultInterpreter();
    if (!interpreter) GTEST_SKIP() << "no interpreter in this build (sonvia-cmd)";
    comspec = *interpreter;
  }
  std::vector<std::string> args;
  for (const std::string& arg : row.args) args.push_back(WithDir(arg, dir.path()));
  RunOptions options;
  options.cwd = dir.path();
  options.env = row.env;
  options.env["COMSPEC"] = comspec;

  const RunResult result = testing_support::Run(BuildProgram("sonvia"), args, options);

  EXPECT_EQ(result.exit_code, row.exit_code) << result.out << result.err;
  EXPECT_EQ(result.err, row.err);
  Lines lines = ModeLines(result);
  ASSERT_GE(lines.size(), row.head.size()) << result.out;
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(row.head.size())), ConsoleLines(row.head));
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(row.head.size()));
  ExpectLinesInAnyOrder(ConsoleLines(row.lines), lines);
  EXPECT_EQ(Snapshot(dir.path()), row.after);
}

const std::string kLong = LongName();
// 130 characters, 260 bytes: more than a POSIX name may have, which skips its row there.
std::string LongCyrillic() {
  std::string name;
  for (int i = 0; i < 130; ++i) name += "Ж";
  return name;
}
const std::string kLongCyrillic = LongCyrillic();
const std::string k252(252, 'p');

const std::vector<Row> kRows = {
    // No folder named: the message shows empty quotes and the current one is converted.
    {.name = "NoNameConvertsTheCurrentFolder",
     .before = {{"Rock/", ""}, {"My Music/", ""}, {"Old_Stuff/", ""}},
     .args = {"-d"},
     .head = {kNoName},
     .lines = {"My Music -> My" + kY + "Music" + kMoved, "Old_Stuff -> Old" + kY + "Stuff" + kMoved, "Rock -> Rock" + kUnchanged},
     .after = {{"My" + kY + "Music/", ""}, {"Old" + kY + "Stuff/", ""}, {"Rock/", ""}}},
    // Replacing is idempotent: a second run skips everything.
    {.name = "SecondRunChangesNothing",
     .before = {{"My" + kY + "Music/", ""}, {"Old" + kY + "Stuff/", ""}, {"Rock/", ""}},
     .args = {"-d", "."},
     .lines = {"My" + kY + "Music -> My" + kY + "Music" + kUnchanged, "Old" + kY + "Stuff -> Old" + kY + "Stuff" + kUnchanged,
               "Rock -> Rock" + kUnchanged},
     .after = {{"My" + kY + "Music/", ""}, {"Old" + kY + "Stuff/", ""}, {"Rock/", ""}}},
    // With -u, which may follow the folder's name, blanks and bytes 255 become underscores.
    {.name = "UnderscoresReplaceBlanksAndByte255",
     .before = {{"music/", ""}, {"music/My Music/", ""}, {"music/Old_Stuff/", ""}, {"music/Soft" + kY + "Rock/", ""}},
     .args = {"-d", "music", "-u"},
     .lines = {"My Music -> My_Music" + kMoved, "Old_Stuff -> Old_Stuff" + kUnchanged,
               "Soft" + kY + "Rock -> Soft_Rock" + kMoved},
     .after = {{"music/", ""}, {"music/My_Music/", ""}, {"music/Old_Stuff/", ""}, {"music/Soft_Rock/", ""}}},
    {.name = "UnderscoresSecondRunChangesNothing",
     .before = {{"music/", ""}, {"music/My_Music/", ""}, {"music/Old_Stuff/", ""}, {"music/Soft_Rock/", ""}},
     .args = {"-u", "-d", "music"},
     .lines = {"My_Music -> My_Music" + kUnchanged, "Old_Stuff -> Old_Stuff" + kUnchanged,
               "Soft_Rock -> Soft_Rock" + kUnchanged},
     .after = {{"music/", ""}, {"music/My_Music/", ""}, {"music/Old_Stuff/", ""}, {"music/Soft_Rock/", ""}}},
    // The folder named is converted, however it is written; nothing beside it.
    {.name = "RelativeName",
     .before = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}},
     .args = {"-d", "music", "-u"},
     .lines = {"In Music -> In_Music" + kMoved},
     .after = {{"music/", ""}, {"music/In_Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}}},
    {.name = "AbsoluteName",
     .before = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}},
     .args = {"-d", "<dir>/music", "-u"},
     .lines = {"In Music -> In_Music" + kMoved},
     .after = {{"music/", ""}, {"music/In_Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}}},
    {.name = "NameWithATrailingSeparator",
     .before = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}},
     .args = {"-d", "music/", "-u"},
     .lines = {"In Music -> In_Music" + kMoved},
     .after = {{"music/", ""}, {"music/In_Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}}},
    // A name that names no folder converts nothing, least of all the current folder.
    {.name = "MissingFolderIsFatal",
     .before = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}},
     .args = {"-d", "nowhere", "-u"},
     .head = FatalScreen("Directory \"nowhere\" does not exist"),
     .after = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}, {"notes.txt", "notes"}},
     .exit_code = 1},
    {.name = "MissingFolderInsideIsFatal",
     .before = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}},
     .args = {"-d", "music/nowhere"},
     .head = FatalScreen("Directory \"music/nowhere\" does not exist"),
     .after = {{"music/", ""}, {"music/In Music/", ""}, {"Beside Music/", ""}},
     .exit_code = 1},
    {.name = "AFileIsNoFolder",
     .before = {{"Beside Music/", ""}, {"notes.txt", "notes"}},
     .args = {"-d", "notes.txt", "-u"},
     .head = FatalScreen("Directory \"notes.txt\" does not exist"),
     .after = {{"Beside Music/", ""}, {"notes.txt", "notes"}},
     .exit_code = 1},
    // Files, folders whose names begin with a dot, and anything deeper are left alone.
    {.name = "FilesDotFoldersAndDeeperFoldersAreLeftAlone",
     .before = {{"Some File.txt", "content"}, {".dot folder/", ""}, {"Outer Folder/", ""},
                {"Outer Folder/Inner Folder/", ""}, {"Outer Folder/inner file.txt", "inner"}},
     .args = {"-d", ".", "-u"},
     .lines = {"Outer Folder -> Outer_Folder" + kMoved},
     .after = {{"Some File.txt", "content"}, {".dot folder/", ""}, {"Outer_Folder/", ""},
               {"Outer_Folder/Inner Folder/", ""}, {"Outer_Folder/inner file.txt", "inner"}}},
    {.name = "AFolderOfOnlyFilesGivesNoLine",
     .before = {{"Only Files/", ""}, {"Only Files/a file.txt", "a"}, {"Only Files/b file.txt", "b"}},
     .args = {"-d", "Only Files"},
     .after = {{"Only Files/", ""}, {"Only Files/a file.txt", "a"}, {"Only Files/b file.txt", "b"}}},
    {.name = "AnEmptyFolderGivesNoLine",
     .before = {{"Outer Folder/", ""}, {"Outer Folder/Inner Folder/", ""}},
     .args = {"-d", "Outer Folder/Inner Folder"},
     .after = {{"Outer Folder/", ""}, {"Outer Folder/Inner Folder/", ""}}},
    // Cut at 255, this name would be its parent, whose folders would be converted instead.
    {.name = "ALongFolderNameIsUsedWhole",
     .before = {{k252 + "/", ""}, {k252 + "/target dir/", ""}, {k252 + "/target dir/In Target/", ""},
                {k252 + "/Beside Target/", ""}},
     .args = {"-d", "./" + k252 + "/target dir", "-u"},
     .lines = {"In Target -> In_Target" + kMoved},
     .after = {{k252 + "/", ""}, {k252 + "/target dir/", ""}, {k252 + "/target dir/In_Target/", ""},
               {k252 + "/Beside Target/", ""}},
     .only = Only::kPosix},  // Windows' current directory is held to MAX_PATH
    {.name = "LongNamesGetTheirWholeCommand",
     .before = {{kLong + "/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {kLong + " -> " + Replaced(kLong, ' ', '_') + kMoved},
     .after = {{Replaced(kLong, ' ', '_') + "/", ""}}},
    // U+FF2D starts with byte 239, a member of the replaced set; a lone 239 is replaced.
    {.name = "Utf8CharactersAreNeverCut",
     .before = {{"\xef\xbc\xad" "usic Box/", ""}, {"Caf\xef Noir/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"Caf\xef Noir -> Caf__Noir" + kMoved, "\xef\xbc\xad" "usic Box -> \xef\xbc\xad" "usic_Box" + kMoved},
     .after = {{"Caf__Noir/", ""}, {"\xef\xbc\xad" "usic_Box/", ""}},
     .only = Only::kPosix},  // a lone 239 is no UTF-8 name on Windows
    // Names in many scripts keep every character but the rule's: ï (byte 239 of code
    // page 1252) too. The folders are listed, tested and moved by their whole names,
    // whatever the code pages of the system.
    {.name = "NamesInManyScriptsKeepTheirCharacters",
     .before = {{"Ελλάδα Μουσική/", ""}, {"Кино Группа/", ""}, {"日本 音楽/", ""}, {"Party 🎉/", ""},
                {"Naïve Art/", ""}, {"Søren_Ø/", ""}, {"Bände/", ""}, {"Bände/Café del Mar/", ""}},
     .args = {"-d", "."},
     .lines = {"Ελλάδα Μουσική -> Ελλάδα" + kY + "Μουσική" + kMoved, "Кино Группа -> Кино" + kY + "Группа" + kMoved,
               "日本 音楽 -> 日本" + kY + "音楽" + kMoved, "Party 🎉 -> Party" + kY + "🎉" + kMoved,
               "Naïve Art -> Naïve" + kY + "Art" + kMoved, "Søren_Ø -> Søren" + kY + "Ø" + kMoved,
               "Bände -> Bände" + kUnchanged},
     .after = {{"Ελλάδα" + kY + "Μουσική/", ""}, {"Кино" + kY + "Группа/", ""}, {"日本" + kY + "音楽/", ""},
               {"Party" + kY + "🎉/", ""}, {"Naïve" + kY + "Art/", ""}, {"Søren" + kY + "Ø/", ""}, {"Bände/", ""},
               {"Bände/Café del Mar/", ""}}},
    {.name = "NamesInManyScriptsWithUnderscores",
     .before = {{"Ελλάδα Μουσική/", ""}, {"Кино" + kY + "Группа/", ""}, {"日本 音楽/", ""}, {"Party 🎉/", ""},
                {"Naïve Art/", ""}, {"Søren_Ø/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"Ελλάδα Μουσική -> Ελλάδα_Μουσική" + kMoved, "Кино" + kY + "Группа -> Кино_Группа" + kMoved,
               "日本 音楽 -> 日本_音楽" + kMoved, "Party 🎉 -> Party_🎉" + kMoved, "Naïve Art -> Naïve_Art" + kMoved,
               "Søren_Ø -> Søren_Ø" + kUnchanged},
     .after = {{"Ελλάδα_Μουσική/", ""}, {"Кино_Группа/", ""}, {"日本_音楽/", ""}, {"Party_🎉/", ""}, {"Naïve_Art/", ""},
               {"Søren_Ø/", ""}}},
    // A file and a folder already carry the new names: neither is touched.
    {.name = "AnEntryOfTheNewNameIsNeverTouched",
     .before = {{"My Music/", ""}, {"My_Music", "keep me"}, {"A B/", ""}, {"A B/in a b/", ""}, {"A_B/", ""},
                {"A_B/in a_b/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"A B -> A_B  Res= - SKIPPED (name exists)", "A_B -> A_B" + kUnchanged,
               "My Music -> My_Music  Res= - SKIPPED (name exists)"},
     .after = {{"My Music/", ""}, {"My_Music", "keep me"}, {"A B/", ""}, {"A B/in a b/", ""}, {"A_B/", ""},
               {"A_B/in a_b/", ""}}},
    // A name of more than 255 bytes in UTF-8 (Windows holds 255 characters): the file of
    // its new name is found all the same, and cmd.exe's move never overwrites it.
    {.name = "ANewNameLongerThan255BytesIsFoundToExist",
     .before = {{kLongCyrillic + " A/", ""}, {kLongCyrillic + kY + "A", "keep me"}},
     .args = {"-d", "."},
     .lines = {kLongCyrillic + " A -> " + kLongCyrillic + kY + "A  Res= - SKIPPED (name exists)"},
     .after = {{kLongCyrillic + " A/", ""}, {kLongCyrillic + kY + "A", "keep me"}}},
    // A quote cannot stand inside a quoted name (Windows refuses it in names anyway).
    {.name = "NameHoldingADoubleQuoteIsSkipped",
     .before = {{"Say \"Hi\" Now/", ""}},
     .args = {"-d", "-u"},
     .head = {kNoName},
     .lines = {"Say \"Hi\" Now -> Say_\"Hi\"_Now  Res= - SKIPPED (name holds a double quote)"},
     .after = {{"Say \"Hi\" Now/", ""}}},
    // cmd.exe puts a variable's value for %NAME% into its command line and would move
    // the dot folder; sonvia-cmd takes the name as it is.
    {.name = "APercentSignIsSkippedWhereTheInterpreterExpandsIt",
     .before = {{"%SVX% a/", ""}, {".cfg a/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"%SVX% a -> %SVX%_a  Res= - SKIPPED (name holds a percent sign)"},
     .after = {{"%SVX% a/", ""}, {".cfg a/", ""}},
     .env = {{"SVX", ".cfg"}},
     .only = Only::kWindows},
    {.name = "APercentSignIsKeptWhereTheInterpreterTakesItLiterally",
     .before = {{"%SVX% a/", ""}, {".cfg a/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"%SVX% a -> %SVX%_a" + kMoved},
     .after = {{"%SVX%_a/", ""}, {".cfg a/", ""}},
     .env = {{"SVX", ".cfg"}},
     .only = Only::kPosix},
    // The interpreter cannot be started: each folder says so with a non-zero figure
    // before " (dos)", keeps its name and is marked; the mode ends with 1.
    {.name = "MissingInterpreter",
     .before = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}},
     .args = {"-d", "music"},
     .lines = {"A B -> A" + kY + "B  Res=0 (io)/<dos> (dos)" + kNotRenamed, "C D -> C" + kY + "D  Res=0 (io)/<dos> (dos)" + kNotRenamed},
     .after = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}},
     .exit_code = 1,
     .comspec = "<dir>/no-such-cmd"},
    {.name = "InterpreterIsAFolder",
     .before = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}},
     .args = {"-d", "music"},
     .lines = {"A B -> A" + kY + "B  Res=0 (io)/<dos> (dos)" + kNotRenamed, "C D -> C" + kY + "D  Res=0 (io)/<dos> (dos)" + kNotRenamed},
     .after = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}},
     .exit_code = 1,
     .comspec = "<dir>/music"},
    {.name = "InterpreterIsATextFile",
     .before = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}, {"text.txt", "not a program"}},
     .args = {"-d", "music"},
     .lines = {"A B -> A" + kY + "B  Res=0 (io)/<dos> (dos)" + kNotRenamed, "C D -> C" + kY + "D  Res=0 (io)/<dos> (dos)" + kNotRenamed},
     .after = {{"music/", ""}, {"music/A B/", ""}, {"music/C D/", ""}, {"text.txt", "not a program"}},
     .exit_code = 1,
     .comspec = "<dir>/text.txt"},
    // An interpreter that ends with 1 has moved nothing it can vouch for: every line is
    // marked, the run ends with 1; a folder that needs no move is no failure.
    {.name = "InterpreterThatFails",
     .before = {{"A B/", ""}, {"C D/", ""}, {"Rock/", ""}},
     .args = {"-d", "."},
     .lines = {"A B -> A" + kY + "B" + kMoved + kNotRenamed, "C D -> C" + kY + "D" + kMoved + kNotRenamed, "Rock -> Rock" + kUnchanged},
     .after = {{"A B/", ""}, {"C D/", ""}, {"Rock/", ""}},
     .exit_code = 1,
     .comspec = "/bin/false",
     .only = Only::kPosix},
    // The twin a move would make is refused by sonvia-cmd, which says so on the line.
    {.name = "ARefusedMoveIsMarkedAfterTheInterpretersMessage",
     .before = {{"My Music/", ""}, {"my_music/", ""}, {"Old Stuff/", ""}},
     .args = {"-d", ".", "-u"},
     .lines = {"My Music -> My_Music" + kMoved + kNotRenamed, "Old Stuff -> Old_Stuff" + kMoved,
               "my_music -> my_music" + kUnchanged},
     .after = {{"My Music/", ""}, {"my_music/", ""}, {"Old_Stuff/", ""}},
     .exit_code = 1,
     .err = "move \"My Music\" \"My_Music\": A file of the new name already exists: \"my_music\".\r\n",
     .only = Only::kPosix},
};

INSTANTIATE_TEST_SUITE_P(Rows, DirectoryModeRow, testing::ValuesIn(kRows), RowName);

// --- Cases a row cannot hold ------------------------------------------------------------

class DirectoryMode : public testing::Test {
 protected:
  // Runs sonvia in the scratch directory with COMSPEC set to `comspec`.
  RunResult RunSonvia(const std::vector<std::string>& args, const std::string& comspec, RunOptions options = {}) {
    if (options.cwd.empty()) options.cwd = dir_.path();
    options.env["COMSPEC"] = comspec;
    return testing_support::Run(BuildProgram("sonvia"), args, options);
  }

  ScopedTempDir dir_;
};

// Tests whose folders are really renamed.
class DirectoryModeWithInterpreter : public DirectoryMode {
 protected:
  void SetUp() override {
    const std::optional<std::string> interpreter = testing_support::DefaultInterpreter();
    if (!interpreter) GTEST_SKIP() << "no interpreter in this build (sonvia-cmd)";
    interpreter_ = *interpreter;
  }
  // Runs sonvia with the interpreter; the run must end with exit code 0.
  Lines Convert(const std::vector<std::string>& args, RunOptions options = {}) {
    const RunResult result = RunSonvia(args, interpreter_, options);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    return ModeLines(result);
  }

  std::string interpreter_;
};

TEST_F(DirectoryModeWithInterpreter, PathsLongerThan255AreNeverCut) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows' current directory is held to MAX_PATH";
#else
  // "<parent>/Music" is exactly 255 characters; the folder meant lies one level beside
  // it, so a path cut at 255 would name the wrong one.
  const std::size_t filler = 255 - dir_.path().size() - std::string("/Music").size() - 2 - 100;
  ASSERT_LT(filler, 200u);
  const std::string parent = dir_.path() + "/" + std::string(100, 'f') + "/" + std::string(filler, 'g');
  ASSERT_EQ((parent + "/Music").size(), 255u);
  MakeDir(parent + "/Music/Wrong Folder");
  MakeDir(parent + "/Music Collection/In Collection");

  RunOptions inside;
  inside.cwd = parent + "/Music Collection";
  const Lines lines = Convert({"-d", "-u"}, inside);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "In Collection -> In_Collection" + kMoved);

  RunOptions above;
  above.cwd = parent;
  EXPECT_EQ(Convert({"-d", "Music Collection/In_Collection/..", "-u"}, above),
            Lines{"In_Collection -> In_Collection" + kUnchanged});
  EXPECT_EQ(Snapshot(parent + "/Music"), (Files{{"Wrong Folder/", ""}}));
#endif
}

TEST_F(DirectoryModeWithInterpreter, HiddenFolderGetsNoLine) {
#ifndef _WIN32
  GTEST_SKIP() << "on POSIX a hidden entry is a dot name, passed over by the dot rule as well";
#else
  MakeDir(dir_ / "Hidden Folder");
  MakeDir(dir_ / "Shown Folder");
  RunOptions here;
  here.cwd = dir_.path();
  const RunResult attrib = testing_support::Run(interpreter_, {"/c", "attrib", "+h", "Hidden Folder"}, here);
  ASSERT_EQ(attrib.exit_code, 0) << attrib.out << attrib.err;
  // The search the mode makes must no longer see it.
  platform::DirSearch search;
  for (bool found = search.First(dir_ / "*.*", platform::kAttrDirectory); found; found = search.Next())
    if (search.entry().name == "Hidden Folder") GTEST_SKIP() << "this file system keeps no hidden attribute";

  EXPECT_EQ(Convert({"-d", ".", "-u"}), Lines{"Shown Folder -> Shown_Folder" + kMoved});
  EXPECT_EQ(Snapshot(dir_.path()), (Files{{"Hidden Folder/", ""}, {"Shown_Folder/", ""}}));
#endif
}

TEST_F(DirectoryModeWithInterpreter, OfTwoFoldersWithOneNewNameTheFirstMetGetsIt) {
  // Both C D and C_D become C{255}D; which comes first is the search's order.
  MakeDir(dir_ / "C D");
  MakeDir(dir_ / "C_D");
  const Lines lines = Convert({"-d"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], kNoName);
  const std::string first = lines[1].substr(0, 3);
  const std::string second = lines[2].substr(0, 3);
  EXPECT_EQ(lines[1], ConsoleText(first + " -> C" + kY + "D" + kMoved));
  EXPECT_EQ(lines[2], ConsoleText(second + " -> C" + kY + "D  Res= - SKIPPED (name exists)"));
  EXPECT_EQ(Snapshot(dir_.path()), (Files{{second + "/", ""}, {"C" + kY + "D/", ""}}));
}

// The test program itself, started as the echo child, stands in for the interpreter:
// it prints the arguments it was given, so the lines show what would have run.
class DirectoryModeEcho : public DirectoryMode {
 protected:
  RunResult RunWithEcho(const std::vector<std::string>& args) {
    RunOptions options;
    options.env["SONVIA_TEST_CHILD"] = "echo";
    options.env["SONVIA_TEST_CHILD_EXIT"] = "0";
    const RunResult result = RunSonvia(args, BuildProgram("e2e_test"), options);
    // The echo child renames nothing: the folders keep their names and are marked.
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    return result;
  }
};

TEST_F(DirectoryModeEcho, PartialLineComesBeforeTheInterpreterAndTheCommandIsWhole) {
  const std::string name = LongName();
  std::string renamed;
  for (const char c : name) renamed += c == ' ' ? kY : std::string(1, c);
  MakeDir(dir_ / name);
  MakeDir(dir_ / "Rock");

  const RunResult result = RunWithEcho({"-d"});

  const std::string partial = ConsoleText(name + " -> " + renamed + "  Res=");
  const std::string command = "move \"" + name + "\" \"" + renamed + "\"";
  const std::size_t at = result.out.find(partial);
  ASSERT_NE(at, std::string::npos) << result.out;
  const std::size_t command_at = result.out.find(command, at);
  ASSERT_NE(command_at, std::string::npos) << result.out;
  // The child's output lies between "Res=" and the figures, and holds "/C " before the
  // command: on POSIX as its own argument, on Windows on the one command line.
  const std::string before = result.out.substr(at + partial.size(), command_at - at - partial.size());
  EXPECT_NE(before.find("/C"), std::string::npos) << before;
  const std::size_t figures = result.out.find("0 (io)/0 (dos)" + kNotRenamed + "\r\n", command_at);
  ASSERT_NE(figures, std::string::npos) << result.out;
  const std::size_t after = command_at + command.size();
  EXPECT_EQ(result.out.substr(after, figures - after).find_first_not_of("\r\n"), std::string::npos) << result.out;
  // One interpreter start for the one changed folder.
  EXPECT_EQ(result.out.find("move ", command_at + 1), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\r\nRock -> Rock" + kUnchanged + "\r\n"), std::string::npos) << result.out;
}

TEST_F(DirectoryModeEcho, ControlCharactersAreReplaced) {
  bool refused = false;
  try {
    testing_support::Populate(dir_.path(), {{"Tab\tName/", ""}});
  } catch (...) {
    refused = true;
  }
  if (refused) GTEST_SKIP() << "this file system refuses control characters in a name";
  ASSERT_EQ(Snapshot(dir_.path()), (Files{{"Tab\tName/", ""}}));

  const RunResult result = RunWithEcho({"-d", "-u"});

  EXPECT_NE(result.out.find("Tab\tName -> Tab_Name  Res="), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("move \"Tab\tName\" \"Tab_Name\""), std::string::npos) << result.out;
}

// Folders whose names Windows reads otherwise: cmd.exe's move does nothing there (and
// under Wine ends with 0), so only the look afterwards tells; sonvia-cmd takes the
// names as they are.
TEST_F(DirectoryModeWithInterpreter, AMoveThatChangedNothingIsMarked) {
  const std::vector<std::string> names = {"a:b c", "trail blank ", "dots end..."};
#ifdef _WIN32
  // std::filesystem reads these names as Windows does, so it could neither list nor
  // remove them: they are looked at and removed through \\?\ paths.
  struct RemovedAtTheEnd {
    const ScopedTempDir& dir;
    const std::vector<std::string>& names;
    ~RemovedAtTheEnd() {
      for (const std::string& name : names) RemoveDirectoryA(("\\\\?\\" + dir / name).c_str());
    }
  } removed_at_the_end{dir_, names};
#endif
  for (const std::string& name : names) {
#ifdef _WIN32
    // Only the \\?\ form of a path keeps a trailing blank or dot and a colon.
    const std::string path = "\\\\?\\" + dir_ / name;
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << name << " " << GetLastError();
#else
    MakeDir(dir_ / name);
#endif
  }
  const RunResult result = RunSonvia({"-d", ".", "-u"}, interpreter_);
  const Lines lines = ModeLines(result);
  ASSERT_EQ(lines.size(), names.size()) << result.out << result.err;
#ifdef _WIN32
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(kNotRenamed)) << line;
  const auto is_folder = [&](const std::string& name) {
    const DWORD attributes = GetFileAttributesA(("\\\\?\\" + dir_ / name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  for (const std::string& name : names) {
    EXPECT_TRUE(is_folder(name)) << name;
    EXPECT_FALSE(is_folder(Replaced(name, ' ', '_'))) << name;
  }
#else
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(kMoved)) << line;
  EXPECT_EQ(Snapshot(dir_.path()), (Files{{"a:b_c/", ""}, {"trail_blank_/", ""}, {"dots_end.../", ""}}));
#endif
}

#ifndef _WIN32
// A folder that can be entered but not read, and one that can be read but not
// entered: the fatal-error screen, nothing converted. Permissions stop no one running
// as root, so there the run is made as nobody.
TEST_F(DirectoryMode, AFolderThatCannotBeReadOrEnteredIsFatal) {
  std::string program = BuildProgram("sonvia");
  std::vector<std::string> before_args;
  if (geteuid() == 0) {
    const bool under_ci = testing_support::UnderCi();
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      if (under_ci) FAIL() << "running as root and setpriv (util-linux) is missing: the permissions cannot be tried";
      GTEST_SKIP() << "running as root and setpriv (util-linux) is missing";
    }
    before_args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program};
    program = "/usr/bin/setpriv";
  }
  for (const std::string name : {"noread", "noenter"}) MakeDir(dir_ / name + "/In Side");
  if (geteuid() == 0) {
    for (const std::string& path : {dir_.path(), dir_ / "noread", dir_ / "noread/In Side", dir_ / "noenter",
                                   dir_ / "noenter/In Side"})
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
  }
  ASSERT_EQ(chmod((dir_ / "noread").c_str(), 0300), 0);
  ASSERT_EQ(chmod((dir_ / "noenter").c_str(), 0600), 0);
  struct Case {
    std::string name, message;
  };
  for (const Case& c : {Case{"noread", "Directory \"noread\" cannot be read (DOS error 5)"},
                        Case{"noenter", "Directory \"noenter\" cannot be entered (DOS error 5)"}}) {
    std::vector<std::string> args = before_args;
    args.insert(args.end(), {"-d", c.name, "-u"});
    RunOptions options;
    options.cwd = dir_.path();
    options.env["COMSPEC"] = *testing_support::DefaultInterpreter();
    const RunResult result = testing_support::Run(program, args, options);
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(ModeLines(result), FatalScreen(c.message)) << result.out << result.err;
  }
  chmod((dir_ / "noread").c_str(), 0755);
  chmod((dir_ / "noenter").c_str(), 0755);
  EXPECT_EQ(Snapshot(dir_.path()),
            (Files{{"noenter/", ""}, {"noenter/In Side/", ""}, {"noread/", ""}, {"noread/In Side/", ""}}));
}

Lines LogLines(const std::string& path) {
  const std::string text = testing_support::ReadFile(path).value_or("");
  Lines lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return lines;
}

// Stand-ins for the interpreter, as small shell scripts in a folder of their own.
class DirectoryModeStandIn : public DirectoryModeWithInterpreter {
 protected:
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = bin_ / name;
    testing_support::WriteFile(path, body);
    chmod(path.c_str(), 0755);
    return path;
  }
  void MakeFolders() {
    for (const std::string name : {"A B", "C D", "E F"}) MakeDir(dir_ / name);
  }
  // sonvia -d -u over `before`, once with sonvia-cmd serving the run and once with it
  // started per move (a stand-in of another file name), each in a fresh folder. The
  // two must show the same, byte for byte, and leave the same folders behind.
  struct Twice {
    RunResult served, per_move;
    Lines served_starts, per_move_starts;  // the arguments of each start
  };
  Twice RunTwice(const Files& before, bool merged) {
    const std::string log = bin_ / "starts.log";
    const std::string wrapper = "#!/bin/sh\necho \"$@\" >> '" + log + "'\nexec '" + interpreter_ + "' \"$@\"\n";
    const std::string served = Script("sonvia-cmd", wrapper), per_move = Script("per-move-cmd", wrapper);
    Twice twice;
    std::vector<Files> after;
    for (const std::string& comspec : {served, per_move}) {
      ScopedTempDir folders;
      testing_support::Populate(folders.path(), before);
      RunOptions options;
      options.cwd = folders.path();
      options.errors_to_out = merged;
      (comspec == served ? twice.served : twice.per_move) = RunSonvia({"-d", "-u"}, comspec, options);
      (comspec == served ? twice.served_starts : twice.per_move_starts) = LogLines(log);
      std::remove(log.c_str());
      after.push_back(Snapshot(folders.path()));
    }
    EXPECT_EQ(twice.served.out, twice.per_move.out);
    EXPECT_EQ(twice.served.err, twice.per_move.err);
    EXPECT_EQ(twice.served.exit_code, twice.per_move.exit_code);
    EXPECT_EQ(after[0], after[1]);
    return twice;
  }

  // The folders still under their old names.
  int Unrenamed() {
    int n = 0;
    for (const std::string name : {"A B", "C D", "E F"}) n += Snapshot(dir_.path()).count(name + "/") > 0;
    return n;
  }

  ScopedTempDir bin_;
};

// sonvia-cmd is started once for the whole run and keeps serving, with moves sent
// ahead of their answers; what the user sees is what one start per move shows, byte
// for byte, on each stream and in the order of both: more folders than are sent ahead
// at once, new names that earlier moves create (a later folder then finds its name
// taken only when that move was made), twins that sonvia-cmd refuses with a message
// between "Res=" and the figures, files in the way, folders that need no move.
TEST_F(DirectoryModeStandIn, OneInterpreterServesTheWholeRun) {
  Files before;
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    before["Folder " + n + "/"] = "";
    if (i % 7 == 0) {
      before["Folder_" + n + "/"] = "";  // the new name is taken from the start
    } else if (i % 17 == 0) {
      before["Folder_" + n] = "a file";  // by a file
    }
    if (i % 3 == 0) before["Folder\t" + n + "/"] = "";  // the same new name: the first met gets it
    if (i % 13 == 0) before["folder_" + n + "/"] = "";  // a twin: sonvia-cmd refuses the move
    if (i % 5 == 0) before["Rock" + n + "/"] = "";
  }
  const Twice apart = RunTwice(before, false);
  EXPECT_EQ(apart.served_starts, (Lines{"/serve"}));
  EXPECT_GT(apart.per_move_starts.size(), 64u);  // one start for each move
  EXPECT_EQ(apart.served.exit_code, 1);  // the twins
  EXPECT_NE(apart.served.err.find("move \"Folder 13\" \"Folder_13\": A file of the new name already exists: "
                                  "\"folder_13\".\r\n"),
            std::string::npos)
      << apart.served.err;
  EXPECT_NE(apart.served.out.find("  Res= - SKIPPED (name exists)\r\n"), std::string::npos);
  const Twice merged = RunTwice(before, true);
  EXPECT_NE(merged.served.out.find("Folder 13 -> Folder_13  Res=move \"Folder 13\""), std::string::npos)
      << merged.served.out;
}

// Where no folder's name holds an ASCII letter, nothing tells whether the file system
// folds letter case: the served moves go one by one, and the lines are those of one
// start per move all the same.
TEST_F(DirectoryModeStandIn, WithoutALetterToTellCaseByTheLinesAreTheSame) {
  Files before;
  for (int i = 0; i < 80; ++i) {
    const std::string n = std::to_string(i);
    before[n + " \xc3\xa9/"] = "";                 // "é"
    if (i % 3 == 0) before[n + "\t\xc3\xa9/"] = "";  // the same new name
    if (i % 4 == 0) before[n + "_\xc3\xa9/"] = "";   // taken from the start
  }
  const Twice twice = RunTwice(before, true);
  EXPECT_EQ(twice.served.exit_code, 0) << twice.served.out;
  EXPECT_NE(twice.served.out.find("  Res= - SKIPPED (name exists)\r\n"), std::string::npos);
}

// A stand-in for sonvia-cmd that puts the real one behind two fifos and lets through
// what `body` passes on (bash; the real server's pid is in $server, the requests go to
// descriptor 5, its answers come from descriptor 6, ours go to descriptor 3).
std::string BetweenScript(const std::string& fifos, const std::string& interpreter, const std::string& body) {
  return "#!/bin/bash\nmkfifo '" + fifos + "/requests' '" + fifos + "/answers'\n'" + interpreter + "' \"$@\" < '" +
         fifos + "/requests' 3> '" + fifos + "/answers' &\nserver=$!\nexec 5> '" + fifos + "/requests' 6< '" +
         fifos + "/answers'\n" + body;
}

// The serving interpreter killed mid-run, with the first move answered, the second
// made but its answer held back, the third never handed on: the first line as usual,
// the second with the figure of an interpreter that broke off but without the mark
// (the folder has its new name), the third marked and its folder untouched. Nothing is
// moved twice, no second interpreter is started, the run ends with 1.
TEST_F(DirectoryModeStandIn, ServingInterpreterKilledMidRun) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for the stand-in";
  const std::string cmd =
      Script("sonvia-cmd", BetweenScript(bin_.path(), interpreter_,
                                         "IFS= read -r -d '' first\nprintf '%s\\0' \"$first\" >&5\n"
                                         "IFS= read -r answer <&6\nprintf '%s\\n' \"$answer\" >&3\n"
                                         "IFS= read -r -d '' second\nprintf '%s\\0' \"$second\" >&5\n"
                                         "IFS= read -r answer <&6\nkill -KILL $server\nwait $server\n"));
  MakeFolders();
  const RunResult result = RunSonvia({"-d", "-u"}, cmd);
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  const Lines lines = ModeLines(result);
  ASSERT_EQ(lines.size(), 4u) << result.out;
  EXPECT_EQ(lines[0], kNoName);
  EXPECT_TRUE(lines[1].ends_with(kMoved)) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("  Res=0 (io)/109 (dos)")) << lines[2];
  EXPECT_TRUE(lines[3].ends_with(kServerEnded)) << lines[3];
  EXPECT_EQ(Unrenamed(), 1);
  EXPECT_EQ(Snapshot(dir_.path()).count(lines[3].substr(0, 3) + "/"), 1u) << lines[3];
}

// An answer that is not one (here a line of text) ends the interpreter as if it had
// broken off: the disk says what became of the move, the rest are not made.
TEST_F(DirectoryModeStandIn, AnAnswerThatIsNoneEndsTheInterpreter) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for the stand-in";
  const std::string cmd = Script("sonvia-cmd", "#!/bin/bash\nIFS= read -r -d '' first\necho 'all done' >&3\n"
                                               "while IFS= read -r -d '' more; do :; done\n");
  MakeFolders();
  const RunResult result = RunSonvia({"-d", "."}, cmd);
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  const Lines lines = ModeLines(result);
  ASSERT_EQ(lines.size(), 3u) << result.out;
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(kServerEnded)) << line;
  EXPECT_EQ(Unrenamed(), 3);
}

// A program called sonvia-cmd that does not serve ends at once: as an interpreter that
// could not be started, every folder says so and keeps its name.
TEST_F(DirectoryModeStandIn, AServerThatEndsAtOnceConvertsNothing) {
  MakeFolders();
  const RunResult result = RunSonvia({"-d", "."}, Script("sonvia-cmd", "#!/bin/sh\nexit 1\n"));
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  for (const std::string& line : ModeLines(result)) EXPECT_TRUE(line.ends_with(kServerEnded)) << line;
  EXPECT_EQ(ModeLines(result).size(), 3u);
  EXPECT_EQ(Unrenamed(), 3);
}

// An interpreter started per move that dies of a signal: each line is marked.
TEST_F(DirectoryModeStandIn, AKilledInterpreterIsAFailedMove) {
  MakeFolders();
  const RunResult result = RunSonvia({"-d", "."}, Script("killed-cmd", "#!/bin/sh\nkill -KILL $$\n"));
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  for (const std::string& line : ModeLines(result)) EXPECT_TRUE(line.ends_with(kMoved + kNotRenamed)) << line;
  EXPECT_EQ(Unrenamed(), 3);
}
#endif

}  // namespace
