// The check of what the interpreter did: a script and the folder as a run left it,
// in a scratch directory, and the renames the check finds not done.
#include "tool/rename_check.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/utf16.h"
#include "tests/support/test_support.h"

namespace tool {
namespace {

using testing_support::Files;

struct CheckCase {
  const char* name;
  std::vector<std::string> lines;  // the script's ren lines
  Files after;                     // the folder after the run
  bool interpreter_failed;
  std::vector<std::string> not_done;  // "REASON: PATH -> NEW NAME"
  bool posix_only = false;            // names that differ only in letter case, side by side
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, FindsTheRenamesNotDone) {
  const CheckCase& c = GetParam();
#ifdef _WIN32
  if (c.posix_only) GTEST_SKIP() << "names differ in more than letter case here";
#endif
  testing_support::ScopedTempDir dir;
  testing_support::ScopedCurrentDir cwd(dir.path());
  testing_support::Populate(dir.path(), c.after);
  std::string script = "@Echo Off\r\n";
  for (const std::string& line : c.lines) script += line + "\r\n";
  testing_support::WriteFile("script.bat", script);
  platform::TextFile file;
  file.Assign("script.bat");
  file.Reset();
  const ScriptCheck check = CheckScriptRun(file, c.interpreter_failed);
  file.Close();
  ASSERT_EQ(platform::TakeIoError(), 0);
  EXPECT_EQ(check.read_error, 0);
  EXPECT_EQ(check.renames, c.lines.size());
  std::vector<std::string> found;
  for (const RenameNotDone& r : check.not_done)
    found.push_back(std::string(NotDoneText(r.reason)) + ": " + r.path + " -> " + r.new_name);
  EXPECT_EQ(found, c.not_done);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, CheckTable,
    testing::Values(
        CheckCase{"AllDone", {"ren \"a.mp3\" \"A - 1.mp3\"", "ren \"b.mp3\" \"B - 2.mp3\""},
                  {{"A - 1.mp3", ""}, {"B - 2.mp3", ""}}, false, {}},
        CheckCase{"SourceMissing", {"ren \"a.mp3\" \"A - 1.mp3\""}, {}, false, {"not found: a.mp3 -> A - 1.mp3"}},
        CheckCase{"NewNameTaken", {"ren \"a.mp3\" \"b.mp3\""}, {{"a.mp3", ""}, {"b.mp3", ""}}, false,
                  {"the new name exists: a.mp3 -> b.mp3"}},
        CheckCase{"NewNameTakenInOtherCase", {"ren \"a.mp3\" \"b.mp3\""}, {{"a.mp3", ""}, {"B.MP3", ""}}, false,
                  {"the new name exists: a.mp3 -> b.mp3"}},
        CheckCase{"RefusedWhileAllEndedWell", {"ren \"a.mp3\" \"b.mp3\""}, {{"a.mp3", ""}}, false,
                  {"refused by the interpreter: a.mp3 -> b.mp3"}},
        CheckCase{"InterpreterEndedBeforeTheRest",
                  {"ren \"a.mp3\" \"b.mp3\"", "ren \"c.mp3\" \"d.mp3\"", "ren \"e.mp3\" \"f.mp3\""},
                  {{"b.mp3", ""}, {"c.mp3", ""}, {"e.mp3", ""}}, true,
                  {"the interpreter ended: c.mp3 -> d.mp3", "the interpreter ended: e.mp3 -> f.mp3"}},
        // The interpreter went past it: it refused that one, however it ended.
        CheckCase{"RefusedBeforeALaterOneDone", {"ren \"a.mp3\" \"b.mp3\"", "ren \"c.mp3\" \"d.mp3\""},
                  {{"a.mp3", ""}, {"d.mp3", ""}}, true, {"refused by the interpreter: a.mp3 -> b.mp3"}},
        // A later line renamed what an earlier one made, or took a name an earlier one
        // gave up: both done, seen in their order.
        CheckCase{"Chain", {"ren \"a.mp3\" \"b.mp3\"", "ren \"b.mp3\" \"c.mp3\""}, {{"c.mp3", ""}}, false, {}},
        CheckCase{"NameGivenUpAndTaken", {"ren \"a.mp3\" \"x.mp3\"", "ren \"b.mp3\" \"a.mp3\""},
                  {{"x.mp3", ""}, {"a.mp3", ""}}, false, {}},
        CheckCase{"TakenThenFreedTooLate", {"ren \"a.mp3\" \"b.mp3\"", "ren \"b.mp3\" \"c.mp3\""},
                  {{"a.mp3", ""}, {"c.mp3", ""}}, false, {"the new name exists: a.mp3 -> b.mp3"}},
        CheckCase{"CaseOnlyDone", {"ren \"a.mp3\" \"A.mp3\""}, {{"A.mp3", ""}}, false, {}},
        CheckCase{"CaseOnlyNotDone", {"ren \"a.mp3\" \"A.mp3\""}, {{"a.mp3", ""}}, false,
                  {"refused by the interpreter: a.mp3 -> A.mp3"}},
        CheckCase{"SourceWrittenInOtherCase", {"ren \"TRACK.MP3\" \"New.mp3\""}, {{"New.mp3", ""}}, false, {}},
        CheckCase{"SourceInOtherCaseNotDone", {"ren \"TRACK.MP3\" \"New.mp3\""}, {{"track.mp3", ""}}, false,
                  {"refused by the interpreter: TRACK.MP3 -> New.mp3"}},
        CheckCase{"OwnName", {"ren \"a.mp3\" \"a.mp3\""}, {{"a.mp3", ""}}, false, {}},
        CheckCase{"PercentsAsTheInterpreterReadsThem", {"ren \"50%%off.mp3\" \"100%% Pure.mp3\""}, {{"50%off.mp3", ""}},
                  false, {"refused by the interpreter: 50%off.mp3 -> 100% Pure.mp3"}},
        CheckCase{"InAFolder", {"ren \"sub/a.mp3\" \"b.mp3\"", "ren \"./sub/c.mp3\" \"d.mp3\""},
                  {{"sub/b.mp3", ""}, {"sub/c.mp3", ""}}, false, {"refused by the interpreter: ./sub/c.mp3 -> d.mp3"}},
        // Two names of one folder share its names: the second line freed what the
        // first one took.
        CheckCase{"OneFolderTwoNames", {"ren \"sub/a.mp3\" \"x.mp3\"", "ren \"sub/../sub/b.mp3\" \"a.mp3\""},
                  {{"sub/x.mp3", ""}, {"sub/a.mp3", ""}}, false, {}},
        CheckCase{"FolderMissing", {"ren \"nowhere/a.mp3\" \"b.mp3\""}, {}, false, {"not found: nowhere/a.mp3 -> b.mp3"}},
        // A case twin of the source left beside it: it might be the source, so the
        // rename counts as not done.
        CheckCase{"CaseTwinLeftBeside", {"ren \"a.mp3\" \"x.mp3\""}, {{"A.mp3", ""}, {"x.mp3", ""}}, false,
                  {"the new name exists: a.mp3 -> x.mp3"}, true},
        CheckCase{"FolderInOtherCase", {"ren \"SUB/a.mp3\" \"b.mp3\""}, {{"sub/b.mp3", ""}}, false, {}, true}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The names of a folder, exactly and regardless of letter case, as the check changes
// them; many names, so the table grows past its first size.
TEST(FolderNamesTest, LooksUpAddsAndRemoves) {
  testing_support::ScopedTempDir dir;
  testing_support::Populate(dir.path(), {{"Song.mp3", ""}, {"other.mp3", ""}});
  FolderNames names(dir.path() + "/");
  EXPECT_TRUE(names.Has("Song.mp3"));
  EXPECT_FALSE(names.Has("song.mp3"));
  EXPECT_EQ(names.CountLike("SONG.MP3"), 1u);
  names.Add("SONG.mp3");
  EXPECT_EQ(names.CountLike("song.mp3"), 2u);
  names.Remove("Song.mp3");
  EXPECT_FALSE(names.Has("Song.mp3"));
  EXPECT_EQ(names.CountLike("song.mp3"), 1u);
  for (int i = 0; i < 1000; ++i) names.Add("n" + std::to_string(i));
  for (int i = 0; i < 1000; i += 2) names.Remove("n" + std::to_string(i));
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(names.Has("n" + std::to_string(i)), i % 2 == 1) << i;
  EXPECT_TRUE(names.Has("other.mp3"));
  EXPECT_TRUE(names.Has("SONG.mp3"));
}

#ifdef _WIN32
// The check of a script in code page 437 as cmd.exe reads it, done in `dir`.
std::vector<std::string> NotDoneIn437(const std::vector<std::string>& lines, bool interpreter_failed) {
  std::string script = "@Echo Off\r\n";
  for (const std::string& line : lines) script += line + "\r\n";
  testing_support::WriteFile("script.bat", script);
  platform::TextFile file;
  file.Assign("script.bat");
  file.Reset();
  const ScriptCheck check = CheckScriptRun(file, interpreter_failed, 437);
  file.Close();
  EXPECT_EQ(platform::TakeIoError(), 0);
  std::vector<std::string> found;
  for (const RenameNotDone& r : check.not_done)
    found.push_back(std::string(NotDoneText(r.reason)) + ": " + r.path + " -> " + r.new_name);
  return found;
}

// A script's bytes are names of the code page it is read in: byte 0x84 of code page
// 437 is the file "B\xC3\xA4nde.mp3" (UTF-8 inside); the names not done are shown as
// names, decoded.
TEST(ScriptCheckTest, AScriptIsReadInItsCodePage) {
  testing_support::ScopedTempDir dir;
  testing_support::ScopedCurrentDir cwd(dir.path());
  testing_support::WriteFile("B\xC3\xA4nde.mp3", "");
  EXPECT_EQ(NotDoneIn437({"ren \"B\x84nde.mp3\" \"\x84 - x.mp3\""}, false),
            std::vector<std::string>{"refused by the interpreter: B\xC3\xA4nde.mp3 -> \xC3\xA4 - x.mp3"});
}

// A path code page 437 cannot hold is written as the file's short name: the folder's
// names hold each entry's short name too, so the line is judged by the file it names,
// done or not.
TEST(ScriptCheckTest, ASourceNamedByItsShortNameIsJudgedByItsFile) {
  testing_support::ScopedTempDir dir;
  testing_support::ScopedCurrentDir cwd(dir.path());
  const std::string cyrillic = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3";  // Кино.mp3
  testing_support::WriteFile(cyrillic, "song");
  const std::optional<std::u16string> short_path = platform::ShortPathName(platform::Utf16FromUtf8(cyrillic));
  ASSERT_TRUE(short_path.has_value());
  const std::string short_name = platform::Utf8FromUtf16(*short_path);
  ASSERT_NE(short_name, cyrillic);
  const std::string line = "ren \"" + short_name + "\" \"Kino - Film.mp3\"";

  EXPECT_EQ(NotDoneIn437({line}, false),
            std::vector<std::string>{"refused by the interpreter: " + short_name + " -> Kino - Film.mp3"});
  EXPECT_EQ(NotDoneIn437({line}, true),
            std::vector<std::string>{"the interpreter ended: " + short_name + " -> Kino - Film.mp3"});
  // Were the short name not known, this would pass for done: the new name is there
  // and the source is not to be seen.
  testing_support::WriteFile("Kino - Film.mp3", "other");
  EXPECT_EQ(NotDoneIn437({line}, false),
            std::vector<std::string>{"the new name exists: " + short_name + " -> Kino - Film.mp3"});
  ASSERT_TRUE(std::filesystem::remove(testing_support::PathOf("Kino - Film.mp3")));
  std::filesystem::rename(testing_support::PathOf(cyrillic), testing_support::PathOf("Kino - Film.mp3"));
  EXPECT_EQ(NotDoneIn437({line}, false), std::vector<std::string>{});
}
#endif

#ifndef _WIN32
// A folder that can be entered but not read: each name is asked of the system.
TEST(FolderNamesTest, AFolderThatCannotBeReadIsAskedNameByName) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  testing_support::ScopedTempDir dir;
  testing_support::Populate(dir.path(), {{"sub/a.mp3", ""}});
  ASSERT_EQ(chmod((dir / "sub").c_str(), 0300), 0);
  FolderNames names(dir / "sub/");
  EXPECT_TRUE(names.Has("a.mp3"));
  EXPECT_FALSE(names.Has("b.mp3"));
  names.Add("b.mp3");
  names.Remove("a.mp3");
  EXPECT_TRUE(names.Has("b.mp3"));
  EXPECT_FALSE(names.Has("a.mp3"));
  chmod((dir / "sub").c_str(), 0700);
}
#endif

}  // namespace
}  // namespace tool
