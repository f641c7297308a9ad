// sonvia-cmd end to end: batch files and commands run by the real binary in a fresh
// directory, the resulting files and messages compared with what cmd.exe does. The
// first table is also run through Wine's cmd.exe when wine is installed, so the
// expectations are checked against the real thing: the files always, the messages
// and exit code too unless the row says what cmd.exe says instead (sonvia-cmd names
// every failure and counts it in the exit code, which cmd.exe does not), each such
// row with its reason. The second table holds the cases where sonvia-cmd is stricter
// on purpose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace ts = testing_support;
namespace fs = std::filesystem;

using ts::Files;
using ts::Populate;
using ts::Snapshot;

struct Outcome {
  int exit_code = -1;
  std::string out, err;
  Files files;
};

std::string Quiet(std::string_view body) { return "@Echo Off\r\n" + std::string(body); }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

ts::RunOptions InDir(const std::string& dir) {
  ts::RunOptions options;
  options.cwd = dir;
  return options;
}

Outcome Finish(const ts::RunResult& run, const std::string& dir, const std::string& shown_dir) {
  Outcome outcome{run.exit_code, run.out, run.err, Snapshot(dir)};
  ReplaceAll(outcome.out, shown_dir, "<DIR>");
  ReplaceAll(outcome.err, shown_dir, "<DIR>");
  return outcome;
}

Outcome RunSonviaCmd(const std::string& dir, const std::vector<std::string>& args) {
  return Finish(ts::Run(ts::BuildProgram("sonvia-cmd"), args, InDir(dir)), dir, dir);
}

// Wine's cmd.exe, with a prefix of its own beside the build's bin directory, made once.
const std::string& Wine() {
  static const std::string wine = [] {
    const std::string found = ts::ProgramOnPath("wine");
    if (found.empty()) return found;
    const std::string prefix = fs::weakly_canonical(ts::BinDir() + "/../wineprefix-interpreter").string();
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    // One server for the whole run, and Wine's background services started here with
    // their output on /dev/null: started by a test's run, they would hold its pipes open.
    ts::Run("/bin/sh", {"-c",
                        "exec </dev/null >/dev/null 2>&1; [ -d \"$WINEPREFIX\" ] || wineboot -i; "
                        "wineserver -p60; wine cmd /c rem"});
    return found;
  }();
  return wine;
}

Outcome RunWineCmd(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"cmd"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string shown = "Z:" + dir;
  ReplaceAll(shown, "/", "\\");
  return Finish(ts::Run(Wine(), argv, InDir(dir)), dir, shown);
}

// What cmd.exe says where sonvia-cmd says more.
struct Said {
  std::string out{}, err{};
  int exit_code = 0;
};

struct Row {
  std::string name{};
  Files before{};
  std::optional<std::string> script{};  // written as script_name before the run
  Files after{};                        // the directory afterwards, without the script
  std::string out{}, err{};
  int exit_code = 0;  // as cmd.exe reports it; a Unix parent sees it modulo 256
  std::vector<std::string> args = {"kalvo.bat"};
  std::string script_name = "Kalvo.Bat";
  std::string switch_arg = "/c";  // the interpreter's first argument; empty: args carry it
  std::optional<Said> cmd_exe{};   // cmd.exe's output and exit code, where they differ
};

// The row as cmd.exe answers it.
Row AsCmdExe(Row row) {
  if (row.cmd_exe) {
    row.out = row.cmd_exe->out;
    row.err = row.cmd_exe->err;
    row.exit_code = row.cmd_exe->exit_code;
  }
  return row;
}

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

using Runner = Outcome (*)(const std::string&, const std::vector<std::string>&);

// A row run in a fresh folder: what came out, and the folder it should have left.
struct RowRun {
  Outcome outcome;
  Files after;
};

RowRun RunRow(const Row& row, Runner run) {
  ts::ScopedTempDir temp;
  const std::string dir = fs::canonical(temp.path()).string();
  Files before = row.before, after = row.after;
  if (row.script) before[row.script_name] = after[row.script_name] = *row.script;
  Populate(dir, before);
  std::vector<std::string> args;
  if (!row.switch_arg.empty()) args.push_back(row.switch_arg);
  args.insert(args.end(), row.args.begin(), row.args.end());
  return {run(dir, args), after};
}

bool Matches(const Row& row, const RowRun& r) {
  return r.outcome.files == r.after && r.outcome.out == row.out && r.outcome.err == row.err &&
         r.outcome.exit_code == row.exit_code % 256;
}

void CheckRow(const Row& row, Runner run) {
  const RowRun r = RunRow(row, run);
  EXPECT_EQ(r.outcome.files, r.after);
  EXPECT_EQ(r.outcome.out, row.out);
  EXPECT_EQ(r.outcome.err, row.err);
  EXPECT_EQ(r.outcome.exit_code, row.exit_code % 256);
}

// cmd.exe's messages.
const std::string kExists = "File already exists.\r\n\r\n";
const std::string kInvalidParameter = "Invalid parameter.\r\n\r\n";

// sonvia-cmd's: the command as written and the reason.
std::string Says(const std::string& command, const std::string& reason) { return command + ": " + reason + "\r\n"; }
const std::string kNotFound = "The system cannot find the file specified.";
const std::string kNameExists = "A file of the new name already exists.";
std::string TwinExists(const std::string& twin) { return "A file of the new name already exists: \"" + twin + "\"."; }
const std::string kTargetHoldsAFolder =
    "Invalid parameter: the new name holds a folder; ren renames in the source's own folder.";
const std::string kRenAB = "ren \"a.mp3\" \"b.mp3\"";
const std::string kLong144 = std::string(140, 'a') + ".mp3";
const std::string kLong147 = std::string(143, 'b') + ".mp3";

std::string Unknown(const std::string& text) {
  return "Can't recognize '" + text + "' as an internal or external command, or batch script.\r\n";
}

// ---------------------------------------------------------------------------------
// What cmd.exe does and sonvia-cmd does alike.

const std::vector<Row> kLikeCmdExe = {
    {.name = "RenRenames",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"b.mp3", "A"}}},
    // Wine's cmd.exe is silent and ends with 0 (Windows' own reports it).
    {.name = "RenMissingSourceIsReported",
     .before = {{"x.mp3", "X"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"x.mp3", "X"}},
     .err = Says(kRenAB, kNotFound),
     .exit_code = 1,
     .cmd_exe = Said{}},
    // cmd.exe's message names no file.
    {.name = "RenNeverOverwritesAFile",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .err = Says(kRenAB, kNameExists),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists, .exit_code = 1}},
    // cmd.exe's message names no file.
    {.name = "RenNeverReplacesADirectory",
     .before = {{"a.mp3", "A"}, {"b.mp3/", ""}, {"b.mp3/in.txt", "I"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"b.mp3/", ""}, {"b.mp3/in.txt", "I"}},
     .err = Says(kRenAB, kNameExists),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists, .exit_code = 1}},
    // cmd.exe gives no reason.
    {.name = "RenTargetWithADirectoryIsRefused",
     .before = {{"a.mp3", "A"}, {"sub/", ""}},
     .script = Quiet("ren \"a.mp3\" \"sub\\b.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"sub/", ""}},
     .err = Says("ren \"a.mp3\" \"sub\\b.mp3\"", kTargetHoldsAFolder),
     .exit_code = 1,
     .cmd_exe = Said{.err = kInvalidParameter, .exit_code = 1}},
    // A path written on Windows: its backslashes lead into folders, as cmd.exe reads them.
    {.name = "RenSourceWithBackslashesIsFoundInItsFolder",
     .before = {{"Album/", ""}, {"Album/01.mp3", "1"}, {"Music/", ""}, {"Music/CD 1/", ""}, {"Music/CD 1/t1.mp3", "T"}},
     .script = Quiet("ren \"Album\\01.mp3\" \"Band - Intro.mp3\"\r\nren \"music\\cd 1\\T1.MP3\" \"x.mp3\"\r\n"),
     .after = {{"Album/", ""}, {"Album/Band - Intro.mp3", "1"}, {"Music/", ""}, {"Music/CD 1/", ""}, {"Music/CD 1/x.mp3", "T"}}},
    {.name = "RenStaysInTheSourcesDirectory",
     .before = {{"sub/", ""}, {"sub/a.mp3", "A"}},
     .script = Quiet("ren \"sub/a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"sub/", ""}, {"sub/b.mp3", "A"}}},
    {.name = "RenFindsTheSourceInAnyCase",
     .before = {{"Song.MP3", "S"}},
     .script = Quiet("ren \"song.mp3\" \"x.mp3\"\r\n"),
     .after = {{"x.mp3", "S"}}},
    {.name = "RenExactCaseWinsOverCaseBlind",
     .before = {{"a.mp3", "a"}, {"A.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"A.mp3", "A"}, {"b.mp3", "a"}}},
    {.name = "RenRenamesADirectory",
     .before = {{"My Music/", ""}, {"My Music/t.mp3", "T"}},
     .script = Quiet("ren \"My Music\" \"My_Music\"\r\n"),
     .after = {{"My_Music/", ""}, {"My_Music/t.mp3", "T"}}},
    {.name = "NamesOfOneAndTwoBytes",
     .before = {{"a", "A"}, {"ab", "B"}, {"x/", ""}},
     .script = Quiet("ren \"a\" \"b\"\r\nren ab cd\r\nmove x y\r\n"),
     .after = {{"b", "A"}, {"cd", "B"}, {"y/", ""}}},
    // cmd.exe's message names neither file; sonvia-cmd names the one in the way.
    {.name = "RenTargetMatchingAnotherNameInAnyCaseIsRefused",
     .before = {{"a.mp3", "A"}, {"B.mp3", "B"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"B.mp3", "B"}},
     .err = Says(kRenAB, TwinExists("B.mp3")),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists, .exit_code = 1}},
    // cmd.exe's message names neither file.
    {.name = "RenCaseOnlyChangeBesideATwinIsRefused",
     .before = {{"a.mp3", "1"}, {"A.MP3", "2"}},
     .script = Quiet("ren \"a.mp3\" \"A.mp3\"\r\n"),
     .after = {{"a.mp3", "1"}, {"A.MP3", "2"}},
     .err = Says("ren \"a.mp3\" \"A.mp3\"", TwinExists("A.MP3")),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists, .exit_code = 1}},
    // Each line sees the names the lines before it made and freed. cmd.exe ends with
    // the last line's 0 although one failed.
    {.name = "LaterLinesSeeTheNamesEarlierLinesLeft",
     .before = {{"a.mp3", "A"}, {"c.mp3", "C"}, {"x.mp3", "X"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\nren \"c.mp3\" \"B.MP3\"\r\nren \"B.MP3\" \"d.mp3\"\r\n"
                     "del \"D.MP3\"\r\nren \"c.mp3\" \"D.mp3\"\r\nren \"x.mp3\" \"a.MP3\"\r\n"),
     .after = {{"D.mp3", "C"}, {"a.MP3", "X"}},
     .err = Says("ren \"c.mp3\" \"B.MP3\"", TwinExists("b.mp3")),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists}},
    // A rename to its own name does nothing and says nothing. cmd.exe ends with the
    // last line's 0.
    {.name = "RenToItsOwnNameDoesNothing",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\nren \"a.mp3\" \"a.mp3\"\r\nren \"a.mp3\" \"b.mp3\"\r\n"
                     "ren \"A.MP3\" \"a.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .err = Says(kRenAB, kNameExists) + Says(kRenAB, kNameExists),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists + kExists}},
    {.name = "RenBareNamesBlanksAndOtherSpellings",
     .before = {{"a.mp3", "A"}, {"c.mp3", "C"}, {"e.mp3", "E"}, {"g.mp3", "G"}, {"my", "M"}},
     .script = Quiet("ren a.mp3 b.mp3\r\n   REN   \"c.mp3\"    \"d.mp3\"   \r\nrename e.mp3 f.mp3\r\n"
                     "@Ren g.mp3 h.mp3\r\nren my song.mp3\r\n"),
     .after = {{"b.mp3", "A"}, {"d.mp3", "C"}, {"f.mp3", "E"}, {"h.mp3", "G"}, {"song.mp3", "M"}}},
    // cmd.exe's message names no command.
    {.name = "RenWithOneNameIsAnError",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}},
     .err = Says("ren \"a.mp3\"", "Argument missing: ren takes two names."),
     .exit_code = 1,
     .cmd_exe = Said{.err = "Argument missing\r\n", .exit_code = 1}},
    {.name = "DoublePercentIsOnePercent",
     .before = {{"a%b.mp3", "A"}},
     .script = Quiet("ren \"a%%b.mp3\" \"c%%d.mp3\"\r\n"),
     .after = {{"c%d.mp3", "A"}}},
    {.name = "LineFeedOnlyLineEnds",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = "@Echo Off\nren \"a.mp3\" \"x.mp3\"\nren \"b.mp3\" \"y.mp3\"",
     .after = {{"x.mp3", "A"}, {"y.mp3", "B"}}},
    {.name = "SpecialCharactersInsideQuotesAreLiteral",
     .before = {{"a^b.mp3", "1"}, {"a&b.mp3", "2"}, {"a!b.mp3", "3"}, {"a.mp3", "4"}},
     .script = Quiet("ren \"a^b.mp3\" \"c^d.mp3\"\r\nren \"a&b.mp3\" \"c&d.mp3\"\r\n"
                     "ren \"a!b.mp3\" \"c!d!.mp3\"\r\nren \"a.mp3\" \"x;y=z,w.mp3\"\r\n"),
     .after = {{"c^d.mp3", "1"}, {"c&d.mp3", "2"}, {"c!d!.mp3", "3"}, {"x;y=z,w.mp3", "4"}}},
    {.name = "LongLine",
     .before = {{kLong144, "L"}},
     .script = Quiet("ren \"" + kLong144 + "\" \"" + kLong147 + "\"\r\n"),
     .after = {{kLong147, "L"}}},
    // cmd.exe reports neither the missing source nor, later, the name it had.
    {.name = "EveryFailureIsReported",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\nren \"zz.mp3\" \"q.mp3\"\r\nren \"a.mp3\" \"b.mp3\"\r\nrem x\r\n\r\n"),
     .after = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .err = Says(kRenAB, kNameExists) + Says("ren \"zz.mp3\" \"q.mp3\"", kNotFound) + Says(kRenAB, kNameExists),
     .exit_code = 1,
     .cmd_exe = Said{.err = kExists + kExists, .exit_code = 1}},
    // cmd.exe ends with the 0 of the last line: a run that failed looks like one that did not.
    {.name = "AnEarlierFailureSetsTheExitCode",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"01.mp3\" \"Band - Intro.mp3\"\r\nren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"b.mp3", "A"}},
     .err = Says("ren \"01.mp3\" \"Band - Intro.mp3\"", kNotFound),
     .exit_code = 1,
     .cmd_exe = Said{}},
    // cmd.exe ends with 9009, the code of the last line; a batch ends with 1 when any failed.
    {.name = "UnknownCommandAndTheNextLineRuns",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("frobnicate \"a.mp3\"\r\nren \"a.mp3\" \"b.mp3\"\r\nbogus  x \r\n"),
     .after = {{"b.mp3", "A"}},
     .err = Unknown("frobnicate \"a.mp3\"") + Unknown("bogus  x "),
     .exit_code = 1,
     .cmd_exe = Said{.err = Unknown("frobnicate \"a.mp3\"") + Unknown("bogus  x "), .exit_code = 9009}},
    {.name = "EchoOnShowsEachCommand",
     .before = {{"a.mp3", "A"}},
     .script = "ren \"a.mp3\" \"c.mp3\"\r\n\r\n  rem a & \"b\"\r\n@rem silent\r\nEcho Off\r\nrem hidden\r\n",
     .after = {{"c.mp3", "A"}},
     .out = "\r\n<DIR>>ren \"a.mp3\" \"c.mp3\" \r\n\r\n<DIR>>rem a & \"b\" \r\n\r\n<DIR>>Echo Off \r\n"},
    {.name = "EchoTextAndState",
     .before = {},
     .script = "@echo\r\n@ECHO OFF\r\necho  two  blanks \r\necho\r\necho hidden > nul\r\neCHo oN\r\n@echo\r\n",
     .after = {},
     .out = "Echo is ON\r\n two  blanks \r\nEcho is OFF\r\nEcho is ON\r\n"},
    {.name = "EmptyScript", .before = {}, .script = "", .after = {}},
    {.name = "OnlyEchoOff", .before = {}, .script = "@Echo Off\r\n", .after = {}},
    {.name = "ScriptInOtherCase",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"b.mp3", "A"}},
     .script_name = "KALVO.BAT"},
    {.name = "ScriptInExactCaseWins",
     .before = {{"a.mp3", "A"}, {"kalvo.bat", Quiet("ren \"a.mp3\" \"exact.mp3\"\r\n")}},
     .script = Quiet("ren \"a.mp3\" \"other.mp3\"\r\n"),
     .after = {{"exact.mp3", "A"}, {"kalvo.bat", Quiet("ren \"a.mp3\" \"exact.mp3\"\r\n")}}},
    {.name = "MissingScript",
     .before = {{"a.mp3", "A"}},
     .after = {{"a.mp3", "A"}},
     .err = Unknown("kalvo.bat"),
     .exit_code = 9009},
    {.name = "DelToNul",
     .before = {{"Kalvo.Bat", "x"}, {"a.mp3", "A"}},
     .after = {{"a.mp3", "A"}},
     .args = {"del", "kalvo.bat", ">", "nul"}},
    // cmd.exe ends with 0: it did not delete what it was told to.
    {.name = "DelMissing",
     .before = {{"a.mp3", "A"}},
     .after = {{"a.mp3", "A"}},
     .err = Says("del kalvo.bat >nul", kNotFound),
     .exit_code = 1,
     .args = {"del", "kalvo.bat", ">nul"},
     .cmd_exe = Said{.err = "kalvo.bat: File Not Found\r\n"}},
    {.name = "DelExactCaseWins",
     .before = {{"Kalvo.Bat", "1"}, {"kalvo.bat", "2"}},
     .after = {{"Kalvo.Bat", "1"}},
     .args = {"del", "kalvo.bat"}},
    {.name = "MoveRenamesAFolder",
     .before = {{"My Music/", ""}, {"My Music/t.mp3", "T"}},
     .after = {{"My_Music/", ""}, {"My_Music/t.mp3", "T"}},
     .args = {"move", "My Music", "My_Music"}},
    {.name = "MoveRenamesAFile",
     .before = {{"a b.mp3", "A"}},
     .after = {{"a_b.mp3", "A"}},
     .args = {"move", "a b.mp3", "a_b.mp3"}},
    // Wine's cmd.exe is silent and ends with 0.
    {.name = "MoveMissingSourceIsReported",
     .before = {{"x/", ""}},
     .after = {{"x/", ""}},
     .err = Says("move \"My Music\" My_Music", kNotFound),
     .exit_code = 1,
     .args = {"move", "My Music", "My_Music"},
     .cmd_exe = Said{}},
    {.name = "MoveFindsTheSourceInAnyCase",
     .before = {{"My Music/", ""}},
     .after = {{"My_Music/", ""}},
     .args = {"move", "MY MUSIC", "My_Music"}},
    // cmd.exe gives no reason.
    {.name = "MoveToItsOwnNameIsAnInvalidParameter",
     .before = {{"My Music/", ""}},
     .after = {{"My Music/", ""}},
     .err = Says("move \"My Music\" \"My Music\"", "Invalid parameter: the new name is the old name."),
     .exit_code = 1,
     .args = {"move", "My Music", "My Music"},
     .cmd_exe = Said{.err = kInvalidParameter, .exit_code = 1}},
    // A caller may hand over the switch and the command as one piece.
    {.name = "SwitchAndCommandInOneArgument",
     .before = {{"Kalvo.Bat", "x"}, {"a.mp3", "A"}},
     .after = {{"a.mp3", "A"}},
     .args = {"/c del kalvo.bat > nul"},
     .switch_arg = ""},
    {.name = "SwitchRightBeforeTheCommand",
     .before = {{"Kalvo.Bat", "x"}, {"a.mp3", "A"}},
     .after = {{"a.mp3", "A"}},
     .args = {"/Cdel kalvo.bat"},
     .switch_arg = ""},
};

class LikeCmdExe : public testing::TestWithParam<Row> {};

TEST_P(LikeCmdExe, SonviaCmd) { CheckRow(GetParam(), RunSonviaCmd); }

TEST_P(LikeCmdExe, WineCmd) {
  if (Wine().empty()) GTEST_SKIP() << "wine is not installed";
  // On a loaded machine Wine now and then fails to start a program at all, with no
  // message: a row that does not match gets a second run in a fresh folder, and that
  // one counts. A row that cmd.exe really answers otherwise fails both.
  const Row row = AsCmdExe(GetParam());
  if (Matches(row, RunRow(row, RunWineCmd))) return;
  CheckRow(row, RunWineCmd);
}

INSTANTIATE_TEST_SUITE_P(Reference, LikeCmdExe, testing::ValuesIn(kLikeCmdExe), RowName);

// ---------------------------------------------------------------------------------
// Where cmd.exe loses data, guesses, or does more than it was asked, sonvia-cmd is
// stricter. Each row says what cmd.exe would have done.

const std::string kNoWildcards = "Not carried out: wildcards are not expanded.";
std::string NotSupported(char c) {
  return std::string("Not carried out: '") + c +
         "' outside double quotes is not supported (one command per line, output to nul only).";
}
std::string TooManyNames(const std::string& command, int count) {
  return "Not carried out: " + command + " takes two names, " + std::to_string(count) +
         " were given (a double quote inside a name?).";
}
const std::string kMoveMyMusic = "move \"My Music\" \"My_Music\"";
const std::string kMoveHere = "Invalid parameter: move renames in the current folder only.";
const std::string kNoNameOfItsOwn = "Invalid parameter: the source is no name of its own (\".\", \"..\" or ending in \"/\").";
const std::string kTooLong = "Invalid name: the name is too long.";
const std::string kHoldsNul = "Invalid name: a name holds a NUL byte.";

const std::vector<Row> kStricter = {
    // cmd.exe: the file is deleted and the folder takes its name.
    {.name = "MoveNeverOverwritesAFile",
     .before = {{"My Music/", ""}, {"My_Music", "F"}},
     .after = {{"My Music/", ""}, {"My_Music", "F"}},
     .err = Says(kMoveMyMusic, kNameExists),
     .exit_code = 1,
     .args = {"move \"My Music\" \"My_Music\""}},
    // cmd.exe: "My Music" ends up inside "My_Music".
    {.name = "MoveNeverMovesIntoADirectory",
     .before = {{"My Music/", ""}, {"My_Music/", ""}},
     .after = {{"My Music/", ""}, {"My_Music/", ""}},
     .err = Says(kMoveMyMusic, kNameExists),
     .exit_code = 1,
     .args = {"move \"My Music\" \"My_Music\""}},
    {.name = "MoveStaysInTheCurrentDirectory",
     .before = {{"a", "A"}, {"sub/", ""}, {"sub/b", "B"}},
     .script = Quiet("move \"a\" \"sub/a\"\r\nmove \"sub/b\" \"b\"\r\n"),
     .after = {{"a", "A"}, {"sub/", ""}, {"sub/b", "B"}},
     .err = Says("move \"a\" \"sub/a\"", kMoveHere) + Says("move \"sub/b\" \"b\"", kMoveHere),
     .exit_code = 1},
    // A POSIX name may hold a backslash; the directory mode passes such names on.
    {.name = "MoveTakesABackslashAsPartOfTheName",
     .before = {{"a\\b c/", ""}},
     .after = {{"a\\b\xff" "c/", ""}},
     .args = {"move \"a\\b c\" \"a\\b\xff" "c\""}},
    // cmd.exe: the first match is renamed and each further one gets a message.
    {.name = "RenExpandsNoWildcards",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = Quiet("ren \"*.mp3\" \"x.mp3\"\r\nren \"a.mp3\" \"*.txt\"\r\nren \"?.mp3\" \"y.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .err = Says("ren \"*.mp3\" \"x.mp3\"", kNoWildcards) + Says("ren \"a.mp3\" \"*.txt\"", kNoWildcards) +
            Says("ren \"?.mp3\" \"y.mp3\"", kNoWildcards),
     .exit_code = 1},
    {.name = "RenTakesAWildcardCharacterLiterally",
     .before = {{"*.mp3", "S"}, {"a.mp3", "A"}},
     .script = Quiet("ren \"*.mp3\" \"star.mp3\"\r\n"),
     .after = {{"star.mp3", "S"}, {"a.mp3", "A"}}},
    {.name = "DelExpandsNoWildcards",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .after = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .err = Says("del *.mp3 > nul", kNoWildcards),
     .exit_code = 1,
     .args = {"del *.mp3 > nul"}},
    // cmd.exe deletes the files inside, after asking.
    {.name = "DelLeavesDirectoriesAlone",
     .before = {{"kalvo.bat/", ""}, {"kalvo.bat/a.mp3", "A"}},
     .after = {{"kalvo.bat/", ""}, {"kalvo.bat/a.mp3", "A"}},
     .err = Says("del kalvo.bat > nul", "Not carried out: \"kalvo.bat\" is a folder; del removes files only."),
     .exit_code = 1,
     .args = {"del kalvo.bat > nul"}},
    // cmd.exe expands %PATH% and drops a lone %, renaming 50off.mp3 instead.
    {.name = "NoVariablesAreExpanded",
     .before = {{"50%off.mp3", "P"}, {"50off.mp3", "O"}, {"a%PATH%b.mp3", "V"}},
     .script = Quiet("ren \"50%off.mp3\" \"fifty.mp3\"\r\nren \"a%PATH%b.mp3\" \"x%HOME%.mp3\"\r\n"),
     .after = {{"fifty.mp3", "P"}, {"50off.mp3", "O"}, {"x%HOME%.mp3", "V"}}},
    {.name = "NoExpansionOnTheCommandLine",
     .before = {{"a%%b", "A"}},
     .after = {{"c%%d", "A"}},
     .args = {"ren \"a%%b\" \"c%%d\""}},
    // cmd.exe loses the first character after each CR.
    {.name = "CarriageReturnOnlyLineEnds",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = "@Echo Off\rren \"a.mp3\" \"x.mp3\"\rren \"b.mp3\" \"y.mp3\"\r",
     .after = {{"x.mp3", "A"}, {"y.mp3", "B"}}},
    // cmd.exe cuts a line at 8191 characters and runs the rest as a second command.
    {.name = "NoLimitOnTheLineLength",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\"" + std::string(9000, ' ') + "\"b.mp3\"\r\n"),
     .after = {{"b.mp3", "A"}}},
    // cmd.exe renames to "x" and runs "echo INJECTED".
    {.name = "NoCommandChaining",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\" \"x\"&echo INJECTED&\".mp3\"\r\necho a | b\r\necho hi > out.txt\r\n"
                     "ren \"a.mp3\" \"b\" < in\r\necho ^&\r\n"),
     .after = {{"a.mp3", "A"}},
     .err = Says("ren \"a.mp3\" \"x\"&echo INJECTED&\".mp3\"", NotSupported('&')) + Says("echo a | b", NotSupported('|')) +
            Says("echo hi > out.txt", NotSupported('>')) + Says("ren \"a.mp3\" \"b\" < in", NotSupported('<')) +
            Says("echo ^&", NotSupported('^')),
     .exit_code = 1},
    // cmd.exe takes the first two names; with a quote inside a name those are the wrong ones.
    {.name = "RenTakesExactlyTwoNames",
     .before = {{"a", "A"}, {"a.mp3", "M"}},
     .script = Quiet("ren \"a\"b.mp3\" \"c.mp3\"\r\nren \"a.mp3\" \"x\"y.mp3\"\r\nren a.mp3 b.mp3 c.mp3\r\n"),
     .after = {{"a", "A"}, {"a.mp3", "M"}},
     .err = Says("ren \"a\"b.mp3\" \"c.mp3\"", TooManyNames("ren", 5)) +
            Says("ren \"a.mp3\" \"x\"y.mp3\"", TooManyNames("ren", 4)) + Says("ren a.mp3 b.mp3 c.mp3", TooManyNames("ren", 3)),
     .exit_code = 1},
    {.name = "RenTargetWithASlashOrParentIsRefused",
     .before = {{"a.mp3", "A"}, {"sub/", ""}},
     .script = Quiet("ren \"a.mp3\" \"sub/b.mp3\"\r\nren \"a.mp3\" \"../b.mp3\"\r\nren \"a.mp3\" \"..\\b.mp3\"\r\n"),
     .after = {{"a.mp3", "A"}, {"sub/", ""}},
     .err = Says("ren \"a.mp3\" \"sub/b.mp3\"", kTargetHoldsAFolder) + Says("ren \"a.mp3\" \"../b.mp3\"", kTargetHoldsAFolder) +
            Says("ren \"a.mp3\" \"..\\b.mp3\"", kTargetHoldsAFolder),
     .exit_code = 1},
    // cmd.exe under Wine does nothing; Windows' own cmd.exe renames.
    {.name = "RenChangesLetterCaseOnly",
     .before = {{"a.mp3", "A"}},
     .script = Quiet("ren \"a.mp3\" \"A.mp3\"\r\n"),
     .after = {{"A.mp3", "A"}}},
    // cmd.exe says "Invalid parameter." (as for the same name); Windows' own cmd.exe renames.
    {.name = "MoveChangesLetterCaseOnly",
     .before = {{"my music/", ""}},
     .after = {{"My Music/", ""}},
     .args = {"move \"my music\" \"My Music\""}},
    // cmd.exe moves "My Music" into my_music: a twin in letter case is as good as the name.
    {.name = "MoveRefusesANameTakenInOtherLetterCase",
     .before = {{"My Music/", ""}, {"My Music/t.mp3", "T"}, {"my_music/", ""}},
     .after = {{"My Music/", ""}, {"My Music/t.mp3", "T"}, {"my_music/", ""}},
     .err = Says(kMoveMyMusic, TwinExists("my_music")),
     .exit_code = 1,
     .args = {"move \"My Music\" \"My_Music\""}},
    // cmd.exe answers "Sharing violation." or nothing at all; "sub/" names no entry.
    {.name = "RenRefusesTheDotNames",
     .before = {{"a", "A"}, {"sub/", ""}},
     .script = Quiet("ren \".\" \"x\"\r\nren \"..\" \"y\"\r\nren \"sub/..\" \"z\"\r\nren \"sub/\" \"z\"\r\n"),
     .after = {{"a", "A"}, {"sub/", ""}},
     .err = Says("ren \".\" \"x\"", kNoNameOfItsOwn) + Says("ren \"..\" \"y\"", kNoNameOfItsOwn) +
            Says("ren \"sub/..\" \"z\"", kNoNameOfItsOwn) + Says("ren \"sub/\" \"z\"", kNoNameOfItsOwn),
     .exit_code = 1},
    // cmd.exe would pick one of the two; sonvia-cmd touches neither.
    {.name = "RenLeavesAnAmbiguousNameAlone",
     .before = {{"A.mp3", "1"}, {"a.MP3", "2"}},
     .script = Quiet("ren \"a.mp3\" \"b.mp3\"\r\n"),
     .after = {{"A.mp3", "1"}, {"a.MP3", "2"}},
     .err = Says(kRenAB, "Not carried out: the name matches several files in other letter case."),
     .exit_code = 1},
    // On POSIX a backslash may be part of a name: one that exists as written is taken as
    // written. Wine always reads it as a separator.
    {.name = "RenSourceBackslashNameAsWrittenFirst",
     .before = {{"sub/", ""}, {"sub/a.mp3", "A"}, {"sub/c.mp3", "S"}, {"sub\\c.mp3", "C"}},
     .script = Quiet("ren \"sub\\a.mp3\" \"b.mp3\"\r\nren \"sub\\c.mp3\" \"d.mp3\"\r\n"),
     .after = {{"sub/", ""}, {"sub/b.mp3", "A"}, {"sub/c.mp3", "S"}, {"d.mp3", "C"}}},
    // cmd.exe on a case-sensitive folder (Wine) makes the twin, which exFAT, FAT and
    // NTFS would take for one name.
    {.name = "RenRefusesAUnicodeTwin",
     .before = {{"\xC3\x89lan - Vital.mp3", "E"}, {"x.mp3", "X"}},
     .script = Quiet("ren \"x.mp3\" \"\xC3\xA9lan - vital.mp3\"\r\n"),
     .after = {{"\xC3\x89lan - Vital.mp3", "E"}, {"x.mp3", "X"}},
     .err = Says("ren \"x.mp3\" \"\xC3\xA9lan - vital.mp3\"", TwinExists("\xC3\x89lan - Vital.mp3")),
     .exit_code = 1},
    // The names reach the file system as bytes, with no code page in between.
    {.name = "NamesAreBytes",
     .before = {{"a\x81" "b.mp3", "A"}},
     .script = Quiet("ren \"a\x81" "b.mp3\" \"x\xff" "y.mp3\"\r\n"),
     .after = {{"x\xff" "y.mp3", "A"}}},
    // Windows drops trailing blanks and dots and refuses < > | : in names; a POSIX
    // name may hold them all.
    {.name = "NamesAreTakenExactlyAsWritten",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}, {"c.mp3", "C"}},
     .script = Quiet("ren \"a.mp3\" \"x.mp3 \"\r\nren \"b.mp3\" \"y.\"\r\nren \"c.mp3\" \"A: <B>|.mp3\"\r\n"),
     .after = {{"x.mp3 ", "A"}, {"y.", "B"}, {"A: <B>|.mp3", "C"}}},
    // cmd.exe says "File not found." and goes on with error level 0 (or crashes).
    {.name = "TooLongATargetIsRefusedAndTheNextLineRuns",
     .before = {{"a.mp3", "A"}, {"b.mp3", "B"}},
     .script = Quiet("ren \"a.mp3\" \"" + std::string(1000, 'x') + "\"\r\nren \"b.mp3\" \"c.mp3\"\r\n"
                     "ren \"a.mp3\" \"" + std::string(256, 'y') + "\"\r\n"),
     .after = {{"a.mp3", "A"}, {"c.mp3", "B"}},
     .err = Says("ren \"a.mp3\" \"" + std::string(1000, 'x') + "\"", kTooLong) +
            Says("ren \"a.mp3\" \"" + std::string(256, 'y') + "\"", kTooLong),
     .exit_code = 1},
    // A NUL byte would cut the name short at the system call: "a\0b" must not reach "a".
    {.name = "ANulByteInANameIsRefused",
     .before = {{"a", "A"}},
     .script = Quiet(std::string("ren \"a\0b\" \"c\"\r\nren \"a\" \"c\0d\"\r\ndel a\0b\r\n", 39)),
     .after = {{"a", "A"}},
     .err = Says(std::string("ren \"a\0b\" \"c\"", 13), kHoldsNul) + Says(std::string("ren \"a\" \"c\0d\"", 13), kHoldsNul) +
            Says(std::string("del a\0b", 7), kHoldsNul),
     .exit_code = 1},
    {.name = "SeveralArgumentsAreJoinedAndQuotedAgain",
     .before = {{"a b.mp3", "A"}},
     .after = {{"c.mp3", "A"}},
     .args = {"ren", "a b.mp3", "c.mp3"}},
};

class StricterThanCmdExe : public testing::TestWithParam<Row> {};

TEST_P(StricterThanCmdExe, SonviaCmd) { CheckRow(GetParam(), RunSonviaCmd); }

INSTANTIATE_TEST_SUITE_P(OwnRules, StricterThanCmdExe, testing::ValuesIn(kStricter), RowName);

// ---------------------------------------------------------------------------------
// It never starts a program: not from the command line, not from a batch line, not
// one named like a batch file that is not one.

TEST(SonviaCmdStartsNothing, NeitherFromTheCommandLineNorFromABatch) {
  ts::ScopedTempDir temp;
  const std::string dir = fs::canonical(temp.path()).string();
  const std::string marker = dir + "/started";
  for (const std::string name : {"prog", "prog.bat", "inner.bat"}) {
    ts::WriteFile(dir + "/" + name, "#!/bin/sh\ntouch '" + marker + "'\n");
    chmod((dir + "/" + name).c_str(), 0755);
  }
  ts::WriteFile(dir + "/Kalvo.Bat", "@echo off\r\nprog\r\n./prog\r\ninner.bat\r\n");
  ts::RunOptions options = InDir(dir);
  options.env["PATH"] = dir + ":/usr/bin:/bin";
  const std::string cmd = ts::BuildProgram("sonvia-cmd");
  for (const std::string& text : std::vector<std::string>{"prog", "./prog", dir + "/prog", "sh -c 'touch started'"}) {
    const ts::RunResult run = ts::Run(cmd, {"/c", text}, options);
    EXPECT_EQ(run.exit_code, 9009 % 256) << text;
    EXPECT_EQ(run.err, Unknown(text));
  }
  const ts::RunResult batch = ts::Run(cmd, {"/c", "kalvo.bat"}, options);
  EXPECT_EQ(batch.err, Unknown("prog") + Unknown("./prog") + Unknown("inner.bat"));
  // prog.bat is a batch file to sonvia-cmd: its lines are read, not executed.
  const ts::RunResult as_batch = ts::Run(cmd, {"/c", "prog.bat"}, options);
  EXPECT_EQ(as_batch.err, Unknown("#!/bin/sh") + Unknown("touch '" + marker + "'"));
  EXPECT_FALSE(fs::exists(marker));
}

// A symbolic link is renamed as a link; what it points to keeps its name and place.
TEST(SonviaCmdTouchesOnlyTheNamesGiven, ALinkIsRenamedNotItsTarget) {
  ts::ScopedTempDir temp;
  const std::string dir = fs::canonical(temp.path()).string();
  Populate(dir, {{"real/", ""}, {"real/song.mp3", "S"}});
  fs::create_symlink("real/song.mp3", dir + "/link.mp3");
  const ts::RunResult run = ts::Run(ts::BuildProgram("sonvia-cmd"), {"/c", "ren link.mp3 new.mp3"}, InDir(dir));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ts::ListDir(dir), (std::vector<std::string>{"new.mp3", "real/"}));
  EXPECT_EQ(fs::read_symlink(dir + "/new.mp3"), "real/song.mp3");
  EXPECT_EQ(ts::ReadFile(dir + "/real/song.mp3"), "S");
}

TEST(SonviaCmdCommandLine, NeedsTheSwitch) {
  const std::string cmd = ts::BuildProgram("sonvia-cmd");
  EXPECT_EQ(ts::Run(cmd, {}).exit_code, 1);
  EXPECT_EQ(ts::Run(cmd, {"ren", "a", "b"}).exit_code, 1);
  const ts::RunResult upper = ts::Run(cmd, {"/C", "rem"});
  EXPECT_EQ(upper.exit_code, 0);
  EXPECT_EQ(upper.out + upper.err, "");
}

}  // namespace
