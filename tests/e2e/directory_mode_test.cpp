// sonvia -d run the way a user runs it: in a scratch directory with real folders and
// files, the moves carried out by the interpreter, sonvia-cmd on POSIX and cmd.exe on
// Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::BuildProgram;
using testing_support::MakeDir;
using testing_support::ReadFile;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

const std::string kMoved = "  Res=0 (io)/0 (dos)";
const std::string kUnchanged = "  Res= - SKIPPED (unchanged)";

// The entries of `dir` as the platform's own search gives them, so that on Windows the
// names are in the same code page as the tool's lines; sorted, "/" after a directory.
Lines Listing(const std::string& dir) {
  Lines names;
  platform::DirSearch search;
  for (bool found = search.First(dir + "/*.*", platform::kAttrAnyFile); found; found = search.Next()) {
    const platform::DirEntry& entry = search.entry();
    if (entry.name == "." || entry.name == "..") continue;
    names.push_back(entry.name + ((entry.attr & platform::kAttrDirectory) ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A name of 150 characters with blanks, so that two of them make a command of over
// 300; it ends in a letter, since Windows drops a trailing blank.
std::string LongName() {
  std::string name;
  while (name.size() < 150) name += "Long Name ";
  name.resize(149);
  return name + "X";
}

// True when a folder of this name can exist here (Windows refuses tabs and quotes).
bool TryMakeDir(const std::string& path) {
  try {
    MakeDir(path);
  } catch (...) {
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const Lines names = Listing(path.substr(0, slash));
  return std::find(names.begin(), names.end(), path.substr(slash + 1) + "/") != names.end();
}

class DirectoryMode : public testing::Test {
 protected:
  // Runs sonvia in the scratch directory with COMSPEC set to `comspec`.
  RunResult RunSonvia(const std::vector<std::string>& args, const std::string& comspec, RunOptions options = {}) {
    if (options.cwd.empty()) options.cwd = dir_.path();
    options.env["COMSPEC"] = comspec;
    return testing_support::Run(BuildProgram("sonvia"), args, options);
  }

  // The lines after the start-up lines (an empty line, the title line, an empty line).
  static Lines ModeLines(const RunResult& result) {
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

TEST_F(DirectoryModeWithInterpreter, DefaultReplacesBlanksAndUnderscoresByByte255) {
  for (const char* name : {"Rock", "My Music", "Old_Stuff"}) MakeDir(dir_ / name);

  // No directory named: the message shows empty quotes and the current one is converted.
  Lines lines = Convert({"-d"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Directory \"\" does not exist using current directory");
  lines.erase(lines.begin());
  EXPECT_EQ(Sorted(lines), (Lines{"My Music -> My\xffMusic" + kMoved,
                                  "Old_Stuff -> Old\xffStuff" + kMoved,
                                  "Rock -> Rock" + kUnchanged}));
  EXPECT_EQ(Listing(dir_.path()), (Lines{"My\xffMusic/", "Old\xffStuff/", "Rock/"}));

  // Replacing is idempotent: a second run skips everything.
  lines = Convert({"-d", "."});
  EXPECT_EQ(Sorted(lines), (Lines{"My\xffMusic -> My\xffMusic" + kUnchanged,
                                  "Old\xffStuff -> Old\xffStuff" + kUnchanged,
                                  "Rock -> Rock" + kUnchanged}));
  EXPECT_EQ(Listing(dir_.path()), (Lines{"My\xffMusic/", "Old\xffStuff/", "Rock/"}));
}

TEST_F(DirectoryModeWithInterpreter, UnderscoresReplaceBlanksAndByte255) {
  MakeDir(dir_ / "music");
  for (const char* name : {"My Music", "Old_Stuff", "Soft\xffRock"}) MakeDir(dir_ / "music/" + name);

  // The option may follow the directory's name.
  Lines lines = Convert({"-d", "music", "-u"});
  EXPECT_EQ(Sorted(lines), (Lines{"My Music -> My_Music" + kMoved,
                                  "Old_Stuff -> Old_Stuff" + kUnchanged,
                                  "Soft\xffRock -> Soft_Rock" + kMoved}));
  EXPECT_EQ(Listing(dir_ / "music"), (Lines{"My_Music/", "Old_Stuff/", "Soft_Rock/"}));

  lines = Convert({"-u", "-d", "music"});
  EXPECT_EQ(Sorted(lines), (Lines{"My_Music -> My_Music" + kUnchanged,
                                  "Old_Stuff -> Old_Stuff" + kUnchanged,
                                  "Soft_Rock -> Soft_Rock" + kUnchanged}));
}

struct TargetCase {
  const char* label;
  std::string target;       // as typed; "<abs>" stands for the scratch directory's path
  bool exists;              // else the message line, and the current directory is converted
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

class DirectoryModeTarget : public DirectoryModeWithInterpreter, public testing::WithParamInterface<TargetCase> {};

TEST_P(DirectoryModeTarget, ConvertsTheNamedDirectoryOrElseTheCurrentOne) {
  const TargetCase& c = GetParam();
  MakeDir(dir_ / "music/In Music");
  MakeDir(dir_ / "Beside Music");
  WriteFile(dir_ / "notes.txt", "notes");
  std::string target = c.target;
  if (target.rfind("<abs>", 0) == 0) target = dir_.path() + target.substr(5);
  // The command line takes an argument that begins with "/" as an option.
  if (target[0] == '/') GTEST_SKIP() << "an absolute POSIX path reads as an option";

  Lines lines = Convert({"-d", target, "-u"});

  if (c.exists) {
    EXPECT_EQ(lines, Lines{"In Music -> In_Music" + kMoved});
    EXPECT_EQ(Listing(dir_.path()), (Lines{"Beside Music/", "music/", "notes.txt"}));
    EXPECT_EQ(Listing(dir_ / "music"), Lines{"In_Music/"});
  } else {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Directory \"" + target + "\" does not exist using current directory");
    EXPECT_EQ(Sorted(Lines(lines.begin() + 1, lines.end())),
              (Lines{"Beside Music -> Beside_Music" + kMoved, "music -> music" + kUnchanged}));
    EXPECT_EQ(Listing(dir_.path()), (Lines{"Beside_Music/", "music/", "notes.txt"}));
    EXPECT_EQ(Listing(dir_ / "music"), Lines{"In Music/"});
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, DirectoryModeTarget,
                         testing::Values(TargetCase{"relative", "music", true},
                                         TargetCase{"absolute", "<abs>/music", true},
                                         TargetCase{"trailing_separator", "music/", true},
                                         TargetCase{"missing", "nowhere", false},
                                         TargetCase{"a_file", "notes.txt", false}),
                         [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.label); });

TEST_F(DirectoryModeWithInterpreter, FilesDotFoldersAndDeeperFoldersAreLeftAlone) {
  WriteFile(dir_ / "Some File.txt", "content");
  MakeDir(dir_ / ".dot folder");
  MakeDir(dir_ / "Outer Folder/Inner Folder");
  WriteFile(dir_ / "Outer Folder/inner file.txt", "inner");

  EXPECT_EQ(Convert({"-d", ".", "-u"}), Lines{"Outer Folder -> Outer_Folder" + kMoved});

  EXPECT_EQ(Listing(dir_.path()), (Lines{".dot folder/", "Outer_Folder/", "Some File.txt"}));
  EXPECT_EQ(Listing(dir_ / "Outer_Folder"), (Lines{"Inner Folder/", "inner file.txt"}));
  EXPECT_EQ(ReadFile(dir_ / "Some File.txt"), "content");
  EXPECT_EQ(ReadFile(dir_ / "Outer_Folder/inner file.txt"), "inner");

  // A directory holding only files gives no line at all.
  EXPECT_EQ(Convert({"-d", "Outer_Folder/Inner Folder"}), Lines{});
}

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
  EXPECT_EQ(Listing(parent + "/Music"), Lines{"Wrong Folder/"});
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
  EXPECT_EQ(Listing(dir_.path()), (Lines{"Hidden Folder/", "Shown_Folder/"}));
#endif
}

TEST_F(DirectoryModeWithInterpreter, LongNamesGetTheirWholeCommand) {
  const std::string name = LongName();
  MakeDir(dir_ / name);
  std::string renamed = name;
  std::replace(renamed.begin(), renamed.end(), ' ', '_');

  EXPECT_EQ(Convert({"-d", ".", "-u"}), Lines{name + " -> " + renamed + kMoved});
  EXPECT_EQ(Listing(dir_.path()), Lines{renamed + "/"});
}

TEST_F(DirectoryModeWithInterpreter, Utf8CharactersAreNeverCut) {
  // U+FF2D starts with byte 239, a member of the replaced set; a lone 239 is replaced.
  MakeDir(dir_ / "\xef\xbc\xad" "usic Box");
  MakeDir(dir_ / "Caf\xef Noir");

  EXPECT_EQ(Sorted(Convert({"-d", ".", "-u"})), (Lines{"Caf\xef Noir -> Caf__Noir" + kMoved,
                                                       "\xef\xbc\xad" "usic Box -> \xef\xbc\xad" "usic_Box" + kMoved}));
  EXPECT_EQ(Listing(dir_.path()), (Lines{"Caf__Noir/", "\xef\xbc\xad" "usic_Box/"}));
}

TEST_F(DirectoryModeWithInterpreter, AnEntryOfTheNewNameIsNeverTouched) {
  // With -u: a file and a folder already carry the new names.
  MakeDir(dir_ / "u/My Music");
  WriteFile(dir_ / "u/My_Music", "keep me");
  MakeDir(dir_ / "u/A B/in a b");
  MakeDir(dir_ / "u/A_B/in a_b");

  EXPECT_EQ(Sorted(Convert({"-d", "u", "-u"})), (Lines{"A B -> A_B  Res= - SKIPPED (name exists)",
                                                      "A_B -> A_B" + kUnchanged,
                                                      "My Music -> My_Music  Res= - SKIPPED (name exists)"}));
  EXPECT_EQ(Listing(dir_ / "u"), (Lines{"A B/", "A_B/", "My Music/", "My_Music"}));
  EXPECT_EQ(ReadFile(dir_ / "u/My_Music"), "keep me");
  EXPECT_EQ(Listing(dir_ / "u/A_B"), Lines{"in a_b/"});

  // Two folders whose names both become C{255}D: the one met first gets the name.
  MakeDir(dir_ / "d/C D");
  MakeDir(dir_ / "d/C_D");
  const Lines lines = Convert({"-d", "d"});
  ASSERT_EQ(lines.size(), 2u);
  const std::string first = lines[0].substr(0, 3);
  const std::string second = lines[1].substr(0, 3);
  EXPECT_EQ(lines[0], first + " -> C\xff" "D" + kMoved);
  EXPECT_EQ(lines[1], second + " -> C\xff" "D  Res= - SKIPPED (name exists)");
  EXPECT_EQ(Listing(dir_ / "d"), (Lines{second + "/", "C\xff" "D/"}));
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
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    return result;
  }
};

TEST_F(DirectoryModeEcho, PartialLineComesBeforeTheInterpreterAndTheCommandIsWhole) {
  const std::string name = LongName();
  std::string renamed = name;
  std::replace(renamed.begin(), renamed.end(), ' ', '\xff');
  MakeDir(dir_ / name);
  MakeDir(dir_ / "Rock");

  const RunResult result = RunWithEcho({"-d"});

  const std::string partial = name + " -> " + renamed + "  Res=";
  const std::string command = "move \"" + name + "\" \"" + renamed + "\"";
  const std::size_t at = result.out.find(partial);
  ASSERT_NE(at, std::string::npos) << result.out;
  const std::size_t command_at = result.out.find(command, at);
  ASSERT_NE(command_at, std::string::npos) << result.out;
  // The child's output lies between "Res=" and the figures, and holds "/C " before the
  // command: on POSIX as its own argument, on Windows on the one command line.
  const std::string before = result.out.substr(at + partial.size(), command_at - at - partial.size());
  EXPECT_NE(before.find("/C"), std::string::npos) << before;
  const std::size_t figures = result.out.find("0 (io)/0 (dos)\r\n", command_at);
  ASSERT_NE(figures, std::string::npos) << result.out;
  const std::size_t after = command_at + command.size();
  EXPECT_EQ(result.out.substr(after, figures - after).find_first_not_of("\r\n"), std::string::npos) << result.out;
  // One interpreter start for the one changed folder.
  EXPECT_EQ(result.out.find("move ", command_at + 1), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\r\nRock -> Rock" + kUnchanged + "\r\n"), std::string::npos) << result.out;
}

TEST_F(DirectoryModeEcho, NameHoldingADoubleQuoteIsSkipped) {
  if (!TryMakeDir(dir_ / "Say \"Hi\" Now")) GTEST_SKIP() << "this file system refuses a double quote in a name";

  const RunResult result = RunWithEcho({"-d", "-u"});

  EXPECT_EQ(ModeLines(result), (Lines{"Directory \"\" does not exist using current directory",
                                      "Say \"Hi\" Now -> Say_\"Hi\"_Now  Res= - SKIPPED (name holds a double quote)"}));
  EXPECT_EQ(Listing(dir_.path()), Lines{"Say \"Hi\" Now/"});
}

TEST_F(DirectoryModeEcho, ControlCharactersAreReplaced) {
  if (!TryMakeDir(dir_ / "Tab\tName")) GTEST_SKIP() << "this file system refuses control characters in a name";

  const RunResult result = RunWithEcho({"-d", "-u"});

  EXPECT_NE(result.out.find("Tab\tName -> Tab_Name  Res="), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("move \"Tab\tName\" \"Tab_Name\""), std::string::npos) << result.out;
}

class DirectoryModeNoInterpreter : public DirectoryMode, public testing::WithParamInterface<const char*> {};

TEST_P(DirectoryModeNoInterpreter, EachFolderReportsTheFailedStartAndKeepsItsName) {
  MakeDir(dir_ / "music/A B");
  MakeDir(dir_ / "music/C D");
  WriteFile(dir_ / "text.txt", "not a program");
  const std::string kind = GetParam();
  const std::string comspec = kind == "missing" ? dir_ / "no-such-cmd" : kind == "directory" ? dir_.path() : dir_ / "text.txt";

  const RunResult result = RunSonvia({"-d", "music"}, comspec);

  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  const Lines lines = Sorted(ModeLines(result));
  ASSERT_EQ(lines.size(), 2u) << result.out;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string head = i == 0 ? "A B -> A\xff" "B  Res=0 (io)/" : "C D -> C\xff" "D  Res=0 (io)/";
    ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
    const std::string figure = lines[i].substr(head.size(), lines[i].size() - head.size() - 6);
    EXPECT_EQ(lines[i].substr(lines[i].size() - 6), " (dos)");
    EXPECT_FALSE(figure.empty());
    EXPECT_EQ(figure.find_first_not_of("0123456789"), std::string::npos) << figure;
    EXPECT_NE(figure, "0");
  }
  EXPECT_EQ(Listing(dir_ / "music"), (Lines{"A B/", "C D/"}));
}

INSTANTIATE_TEST_SUITE_P(Comspec, DirectoryModeNoInterpreter, testing::Values("missing", "directory", "text_file"));

}  // namespace
