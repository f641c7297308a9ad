#include "toolbox/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/path_rules.h"
#include "tests/support/test_support.h"
#include "toolbox/essentials.h"

namespace toolbox {
namespace {

using testing_support::Files;
using testing_support::MakeDir;
using testing_support::Populate;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;
using testing_support::Snapshot;

const bool kPosix = platform::kPathRules.separator == '/';

// The examples are written the Windows way; on POSIX "/" and "\" change roles.
std::string Exchanged(std::string_view windows_form) {
  std::string text(windows_form);
  if (kPosix)
    for (char& c : text) c = c == '\\' ? '/' : c == '/' ? '\\' : c;
  return text;
}

// Every occurrence of `token` in `text` replaced by `value`.
std::string Replaced(std::string text, std::string_view token, std::string_view value) {
  for (std::size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), value);
  return text;
}

TEST(SplitPathTest, TakesDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {R"(C:\DATA\track.01.mp3)", R"(C:\DATA\)", "track.01", ".mp3"},
      {"/music/a.b", R"(\music\)", "a", ".b"},
      {".cfg", "", "", ".cfg"},
      {"archive.", "", "archive", "."},
      {R"(SONGS\)", R"(SONGS\)", "", ""},
      {"", "", "", ""},
      {R"(C:\a.b\c)", R"(C:\a.b\)", "c", ""},  // a point in a directory is no extension
      {R"(\\srv\share\x)", R"(\\srv\share\)", "x", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Exchanged(c.path);
    const PathParts parts = SplitPath(path);
    EXPECT_EQ(parts.dir, Exchanged(c.dir)) << path;
    EXPECT_EQ(parts.name, c.name) << path;
    EXPECT_EQ(parts.ext, c.ext) << path;
    EXPECT_EQ(NameOfPath(path), c.name) << path;
    EXPECT_EQ(ExtOfPath(path), c.ext) << path;
    EXPECT_EQ(FileNameOfPath(path), std::string(c.name) + c.ext) << path;
  }
}

// On Windows a ":" anywhere names a drive, the path's first character; on POSIX there
// are no drives and ":" is a character of a name like any other.
TEST(SplitPathTest, AColonNamesADriveOnlyOnWindows) {
  struct Parts {
    const char* dir;
    const char* name;
    const char* ext;
  };
  struct Case {
    const char* what;
    const char* path;  // the Windows form
    Parts windows, posix;
  } cases[] = {
      {"a drive and a name", "C:readme", {"C:", "readme", ""}, {"", "C:readme", ""}},
      {"a drive and its root", R"(C:\DATA\x.mp3)", {R"(C:\DATA\)", "x", ".mp3"}, {R"(C:\DATA\)", "x", ".mp3"}},
      {"a colon after the second character", R"(ab:c\d.e)", {R"(a:c\)", "d", ".e"}, {R"(ab:c\)", "d", ".e"}},
      {"a colon in a directory of an absolute path", R"(\x\a:b\music\song.mp3)", {R"(\:b\music\)", "song", ".mp3"},
       {R"(\x\a:b\music\)", "song", ".mp3"}},
      {"a colon in the name", "song:2.mp3", {"s:", "2", ".mp3"}, {"", "song:2", ".mp3"}},
      {"a colon in the extension", R"(d\a.b:c)", {"d:", "c", ""}, {R"(d\)", "a", ".b:c"}},
      {"a colon alone", ":", {"::", "", ""}, {"", ":", ""}},  // its first character, then ":"
  };
  for (const Case& c : cases) {
    const std::string path = Exchanged(c.path);
    const Parts& want = kPosix ? c.posix : c.windows;
    const PathParts parts = SplitPath(path);
    EXPECT_EQ(parts.dir, Exchanged(want.dir)) << c.what;
    EXPECT_EQ(parts.name, want.name) << c.what;
    EXPECT_EQ(parts.ext, want.ext) << c.what;
  }
}

// Over random paths of the characters that matter: the parts keep their shape, and
// when the path has no drive colon (on Windows: no ":", or its first ":" is the second
// character; on POSIX every path), they join to the path with the other separator
// made the separator.
TEST(SplitPathTest, ThePartsJoinToThePath) {
  const char sep = platform::kPathRules.separator;
  const std::string alphabet = std::string("ab.:") + sep + platform::kPathRules.other_separator;
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string path(random() % 9, ' ');
    for (char& c : path) c = alphabet[random() % alphabet.size()];
    const PathParts parts = SplitPath(path);
    const std::string dir = parts.dir.str(), name = parts.name.str(), ext = parts.ext.str();
    EXPECT_TRUE(dir.empty() || dir.back() == sep || (!kPosix && dir.back() == ':')) << path;
    EXPECT_EQ(name.find(sep), std::string::npos) << path;
    EXPECT_TRUE(ext.empty() || (ext[0] == '.' && ext.find(sep) == std::string::npos)) << path;
    const std::size_t colon = path.find(':');
    if (kPosix || colon == std::string::npos || colon == 1) {
      std::string expected = path;
      for (char& c : expected) c = c == platform::kPathRules.other_separator ? sep : c;
      EXPECT_EQ(dir + name + ext, expected) << path;
    }
  }
}

// The examples' current directory: C:\WORK on Windows (made when missing), a WORK
// folder in a scratch directory on POSIX.
class InWorkDirectory : public ::testing::Test {
 protected:
  InWorkDirectory() : work_(MakeWork(scratch_)), in_(work_) {}

  static std::string MakeWork(const ScopedTempDir& scratch) {
    const std::string work = kPosix ? scratch / "WORK" : "C:\\WORK";
    std::filesystem::create_directories(work);
    return work;
  }

  // A POSIX form with <work> and <scratch> standing for the test's directories.
  std::string Resolved(std::string text) const {
    return Replaced(Replaced(std::move(text), "<work>", work_), "<scratch>", scratch_.path());
  }

  ScopedTempDir scratch_;
  std::string work_;
  ScopedCurrentDir in_;
};

using PathRoutinesTest = InWorkDirectory;

TEST_F(PathRoutinesTest, GiveThePartsOfTheAbsoluteForm) {
  struct Case {
    const char* routine;
    Str255 (*routine_fn)(Str255);
    const char* path;  // the Windows form, in C:\WORK
    const char* result;
    const char* posix_path;    // nullptr: `path` with "/" and "\" exchanged
    const char* posix_result;  // nullptr: `result` exchanged
  } cases[] = {
      {"FileNameOfPath", FileNameOfPath, R"(SONGS\)", "", nullptr, nullptr},
      {"DirOfPath", DirOfPath, "song.mp3", R"(C:\WORK\)", nullptr, "<work>/"},
      {"DirOfPath", DirOfPath, R"(C:\DATA)", R"(C:\)", "/DATA", "/"},
      {"DirOfPath", DirOfPath, ".", R"(C:\)", nullptr, "<scratch>/"},
      {"DirOfPath", DirOfPath, "", R"(C:\)", nullptr, "<scratch>/"},
      {"DirOfPath", DirOfPath, R"(SONGS\)", R"(C:\WORK\SONGS\)", nullptr, "<work>/SONGS/"},
      {"DirOfPath", DirOfPath, R"(..\..\..\x)", R"(C:\)", "../../../../../../../../x", "/"},
      {"StripBackslash", StripBackslash, R"(C:\)", R"(C:\)", nullptr, nullptr},
      {"StripBackslash", StripBackslash, R"(C:\DATA\)", R"(C:\DATA)", nullptr, nullptr},
      {"StripBackslash", StripBackslash, R"(ABC\)", "ABC", nullptr, nullptr},
      {"StripBackslash", StripBackslash, R"(AB\)", R"(AB\)", nullptr, nullptr},
      {"StripBackslash", StripBackslash, R"(C:\DATA\\)", R"(C:\DATA\)", nullptr, nullptr},
      {"StripBackslash", StripBackslash, "C:/DATA/", "C:/DATA/", nullptr, nullptr},  // only the separator goes
      {"ComFileOfPath", ComFileOfPath, "tool.exe", R"(C:\WORK\tool.COM)", nullptr, "<work>/tool.COM"},
      {"ComFileOfPath", ComFileOfPath, "tool", R"(C:\WORK\tool.COM)", nullptr, "<work>/tool.COM"},
      {"ComFileOfPath", ComFileOfPath, "a.b.c", R"(C:\WORK\a.b.COM)", nullptr, "<work>/a.b.COM"},
      {"ComFileOfPath", ComFileOfPath, "/DATA/Tool.Exe", R"(C:\DATA\Tool.COM)", nullptr, "/DATA/Tool.COM"},
      {"ExpandPath", ExpandPath, "", R"(C:\WORK)", nullptr, "<work>"},
      {"ExpandPath", ExpandPath, R"(..\DATA\.\x.mp3)", R"(C:\DATA\x.mp3)", nullptr, "<scratch>/DATA/x.mp3"},
      {"ExpandPath", ExpandPath, "/DATA/x", R"(C:\DATA\x)", nullptr, "/DATA/x"},
      {"ExpandPath", ExpandPath, "C:readme", R"(C:\WORK\readme)", "C:readme", "<work>/C:readme"},
  };
  for (const Case& c : cases) {
    const std::string path = kPosix ? (c.posix_path ? c.posix_path : Exchanged(c.path)) : c.path;
    const std::string result = kPosix ? Resolved(c.posix_result ? c.posix_result : Exchanged(c.result)) : c.result;
    EXPECT_EQ(c.routine_fn(path), result) << c.routine << " of '" << path << "'";
  }
}

TEST_F(PathRoutinesTest, AnAbsoluteFormOfMoreThan254CharactersIsNone) {
  const std::size_t room = 254 - (work_.size() + 1);  // what fits after the directory and a separator
  const std::string fits(room, 'n'), too_long(room + 1, 'n');
  EXPECT_EQ(ExpandPath(fits), work_ + platform::kPathRules.separator + fits);
  EXPECT_EQ(ExpandPath(too_long), "");
  EXPECT_EQ(DirOfPath(too_long), work_);  // the current directory, no separator appended
  EXPECT_EQ(ComFileOfPath(too_long), ".COM");
}

// ".COM" is appended whole or not at all: where the directory and name leave it no
// room, the result is ".COM" alone, as for an absolute form that cannot be made.
TEST_F(PathRoutinesTest, ComFileOfPathNeverCutsItsExtension) {
  const std::size_t room = 254 - (work_.size() + 1);  // the longest name the absolute form holds
  const std::string sep(1, platform::kPathRules.separator);
  struct Case {
    const char* what;
    std::string path;
    std::string result;
  } cases[] = {
      {"a result of 255 characters", std::string(room - 3, 'n'), work_ + sep + std::string(room - 3, 'n') + ".COM"},
      {"one character too many for the extension", std::string(room - 2, 'n'), ".COM"},
      {"an absolute form of 254 characters without extension", std::string(room, 'n'), ".COM"},
      {"an absolute form of 254 characters whose extension makes room",
       std::string(room - 4, 'n') + ".exe", work_ + sep + std::string(room - 4, 'n') + ".COM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComFileOfPath(c.path), c.result) << c.what;
    EXPECT_LE(ComFileOfPath(c.path).length(), 255u) << c.what;
  }
}

#ifndef _WIN32
// POSIX has no drives: a ":" in a folder's name is a character like any other, in the
// current directory, in the program's own directory and in a name searched for.
TEST(PosixPathsTest, AColonInAFolderNameIsAnOrdinaryCharacter) {
  ScopedTempDir scratch;
  const std::string base = scratch / "a:b";
  Populate(scratch.path(), {{"a:b/music/", ""}, {"a:b/prog/own.exe", "x"}, {"path1/lib:x/deep.exe", "x"}});
  ScopedCurrentDir in(base + "/music");
  const Str255 saved_program = ProgramPath;
  ProgramPath = base + "/prog/sonvia";
  ScopedEnv path("PATH", scratch / "path1");
  EXPECT_EQ(DirOfPath("song.mp3"), base + "/music/");
  EXPECT_EQ(DirOfPath(base + "/x:y/song.mp3"), base + "/x:y/");
  EXPECT_EQ(ExpandPath("x:y"), base + "/music/x:y");
  EXPECT_EQ(ComFileOfPath("tool.exe"), base + "/music/tool.COM");
  EXPECT_EQ(ComFileOfPath("c:tool"), base + "/music/c:tool.COM");
  Str255 result;
  EXPECT_TRUE(SearchProgram("own.exe", result));  // in the program's own directory
  EXPECT_EQ(result, base + "/prog/own.exe");
  EXPECT_TRUE(SearchProgram("lib:x/deep.exe", result));  // its own directory appended to a PATH entry
  EXPECT_EQ(result, scratch / "path1/lib:x/deep.exe");
  ProgramPath = saved_program;
}
#endif

// A program search over real folders: the current directory, the program's own
// directory, two PATH directories and the one %windir% names.
class SearchProgramTest : public ::testing::Test {
 protected:
  SearchProgramTest() {
    ProgramPath = At("prog/sonvia.exe");
    LastIoError();
  }
  ~SearchProgramTest() override { ProgramPath = saved_program_; }

  // `relative` (written with "/") under the scratch directory, in the platform's form.
  std::string At(std::string relative) const {
    for (char& c : relative) c = c == '/' ? platform::kPathRules.separator : c;
    return root_ / relative;
  }
  std::string PathOf(std::initializer_list<const char*> dirs) const {
    std::string list;
    for (const char* dir : dirs) list += (list.empty() ? "" : std::string(1, platform::kPathRules.list_separator)) + At(dir);
    return list;
  }

  // Makes the folders and gives the one to work in.
  static std::string Populated(const ScopedTempDir& root) {
    Populate(root.path(), {
                              {"cwd/here.exe", "x"},
                              {"prog/here.exe", "x"},
                              {"prog/own.exe", "x"},
                              {"path1/own.exe", "x"},
                              {"path1/order.exe", "x"},
                              {"path2/order.exe", "x"},
                              {"path2/late.exe", "x"},
                              {"path1/dir.exe/", ""},
                              {"path2/dir.exe", "x"},
                              {"cwd/folder/", ""},
                              {"cwd/bin/tool.exe", "x"},
                              {"path1/lib/deep.exe", "x"},
                              {"windir/win.exe", "x"},
                              {"windir/both.exe", "x"},
                              {"nwdoscfg/both.exe", "x"},
                              {"nwdoscfg/cfg.exe", "x"},
                          });
    return root / "cwd";
  }

  ScopedTempDir root_;
  ScopedCurrentDir in_{Populated(root_)};
  Str255 saved_program_ = ProgramPath;
  ScopedEnv path_{"PATH", PathOf({"path1", "path2"})};
  ScopedEnv windir_{"windir", At("windir")};
  ScopedEnv nwdoscfg_{"NWDOSCFG", At("nwdoscfg")};
};

TEST_F(SearchProgramTest, TriesTheNameThenTheProgramsDirectoryThenPath) {
  struct Case {
    const char* what;
    const char* name;      // the Windows form
    const char* found_at;  // under the scratch directory; nullptr: not found
  } cases[] = {
      {"the current directory first", "here.exe", "cwd/here.exe"},
      {"the program's own directory before PATH", "own.exe", "prog/own.exe"},
      {"PATH in its order", "order.exe", "path1/order.exe"},
      {"the second PATH entry", "late.exe", "path2/late.exe"},
      {"a name found nowhere", "missing.exe", nullptr},
      {"no extension is added", "here", nullptr},
      {"the empty name", "", nullptr},
      {"as given, wildcards kept", "her?.exe", "cwd/her?.exe"},
      {"along the list: the file that matched", "lat*.exe", "path2/late.exe"},
      {"along the list a directory is no program", "dir.exe", "path2/dir.exe"},
      {"as given, a directory counts", "folder", "cwd/folder"},
      {"a relative directory of its own", R"(bin\tool.exe)", "cwd/bin/tool.exe"},
      {"its own directory appended to each entry", "lib/deep.exe", "path1/lib/deep.exe"},
      // The second list, on Windows only: ... C:\NWDOS, %windir%, %NWDOSCFG%, C:\NWCLIENT ...
      {"the windir folder", "win.exe", kPosix ? nullptr : "windir/win.exe"},
      {"the windir folder before the NWDOSCFG one", "both.exe", kPosix ? nullptr : "windir/both.exe"},
      {"the NWDOSCFG folder", "cfg.exe", kPosix ? nullptr : "nwdoscfg/cfg.exe"},
  };
  for (const Case& c : cases) {
    const std::string name = Exchanged(c.name);
    Str255 result("left over");
    platform::RaiseIoError(5);
    const bool found = SearchProgram(name, result);
    EXPECT_EQ(found, c.found_at != nullptr) << c.what;
    EXPECT_EQ(result, c.found_at ? platform::AbsolutePath(At(c.found_at)) : name) << c.what;
    EXPECT_EQ(LastIoError(), 0) << c.what;
  }
}

// A full path of 255 characters is a hit of the directory list; its absolute form,
// longer than 254 characters, is none, so the program search gives true and the
// empty text. One character more and the list's text cannot name the file at all.
// PATH names the folder relative to the current directory, so the first list holds it
// whole.
TEST_F(SearchProgramTest, AFullPathOf255CharactersIsFoundWithoutAnAbsoluteForm) {
  const char sep = platform::kPathRules.separator;
  const std::string cwd = platform::AbsolutePath(At("cwd"));
  const std::string folder(255 - (cwd.size() + 1) - (1 + 8), 'd');
  const std::string dir = cwd + sep + folder;
  MakeDir(dir);
  for (const char* file : {"lon.exe", "long.exe", "longe.exe"}) testing_support::WriteFile(dir + sep + file, "x");
  ASSERT_EQ((dir + sep + "long.exe").size(), 255u);
  ScopedEnv path("PATH", folder);
  struct Case {
    const char* what;
    const char* name;
    std::string hit;     // of SearchDirList along PATH
    bool found;          // by SearchProgram
    std::string result;  // of SearchProgram
  } cases[] = {
      {"a full path of 254 characters", "lon.exe", dir + sep + "lon.exe", true, dir + sep + "lon.exe"},
      {"a full path of 255 characters", "long.exe", dir + sep + "long.exe", true, ""},
      {"a full path of 256 characters", "longe.exe", "", false, "longe.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchDirList(c.name, folder), c.hit) << c.what;
    Str255 result("left over");
    EXPECT_EQ(SearchProgram(c.name, result), c.found) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(LastIoError(), 0) << c.what;
  }
}

TEST_F(SearchProgramTest, ThePathBeyondTheListsLengthIsNotSearched) {
  const std::string filler(255, 'f');
  ScopedEnv path("PATH", PathOf({"path1"}) + platform::kPathRules.list_separator + filler +
                             platform::kPathRules.list_separator + At("path2"));
  Str255 result;
  EXPECT_FALSE(SearchProgram("late.exe", result));
  EXPECT_TRUE(SearchProgram("order.exe", result));
}

TEST_F(SearchProgramTest, SearchDirListWalksItsEntriesSkippingEmptyOnes) {
  const std::string sep(1, platform::kPathRules.list_separator);
  struct Case {
    std::string name, list, hit;
  } cases[] = {
      {"late.exe", sep + sep + At("path1") + sep + sep + sep + At("path2") + platform::kPathRules.separator + sep,
       At("path2/late.exe")},
      {"late.exe", sep + sep, ""},
      {"late.exe", "", ""},
      {"here.exe", "", "here.exe"},  // as given: not made absolute
      {"deep.exe", At("path1/lib"), At("path1/lib/deep.exe")},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchDirList(c.name, c.list), c.hit) << c.name << " along " << c.list;
}

class MakeDirPathTest : public ::testing::Test {
 protected:
  void SetUp() override { Populate(dir_.path(), {{"file", "x"}, {"there/", ""}}); }
  ScopedTempDir dir_;
  ScopedCurrentDir in_{dir_.path()};
};

TEST_F(MakeDirPathTest, MakesEveryLevelAndReportsNothing) {
  struct Case {
    std::string path;  // the Windows form
    std::vector<std::string> made;
  } cases[] = {
      {R"(a\b\c)", {"a/", "a/b/", "a/b/c/"}},
      {R"(there\x\y)", {"there/x/", "there/x/y/"}},  // levels that exist are passed over
      {R"(t\u\)", {"t/", "t/u/"}},
      {R"(file\x\y)", {}},                           // a file in the way
      {"", {}},
      {"o/p", {}},                                   // only the separator divides: "o/p" alone is tried
      {R"(there/q)", {"there/q/"}},                  // ... and made where the level above exists
  };
  for (const Case& c : cases) {
    Files expected = Snapshot(dir_.path());
    for (const std::string& made : c.made) expected[made] = "";
    platform::RaiseIoError(7);  // cleared first, so it holds nothing back
    MakeDirPath(Exchanged(c.path));
    EXPECT_EQ(LastIoError(), 0) << c.path;
    EXPECT_EQ(Snapshot(dir_.path()), expected) << c.path;
  }
  MakeDirPath(dir_ / "abs");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "abs"));
}

TEST_F(MakeDirPathTest, APathOf255CharactersHasNoRoomForItsLastLevel) {
  // "." levels keep the real path short, so only the length of the text counts.
  std::string dots;
  for (int i = 0; i < 125; ++i) dots += R"(.\)";
  const std::string fits = dots + R"(x\zz)";       // 254 characters: room for one more
  const std::string full = dots + R"(.\x\y)";      // 255 characters
  ASSERT_EQ(full.size(), 255u);
  MakeDirPath(Exchanged(fits));
  MakeDirPath(Exchanged(full));
  EXPECT_EQ(LastIoError(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "x/zz"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x/y"));
}

}  // namespace
}  // namespace toolbox
