#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/path_rules.h"
#include "tests/support/test_support.h"
#include "tool/options.h"

namespace tool {
namespace {

using Kind = ArgumentsOutcome::Kind;

struct ArgumentCase {
  std::vector<std::string> args;
  Kind kind;
  std::string argument;  // the option that ended the reading
};

TEST(ReadArgumentsTest, ArgumentsAreExaminedStrictlyInOrder) {
  const std::vector<ArgumentCase> cases = {
      {{"-x", "-?"}, Kind::kUnknownOption, "-x"},
      {{"-?", "-x"}, Kind::kHelp, "-?"},
      {{"-h"}, Kind::kHelp, "-h"},
      {{"-H"}, Kind::kHelp, "-H"},
      {{"/h"}, Kind::kHelp, "/h"},
      {{"/?"}, Kind::kHelp, "/?"},
      {{"-help"}, Kind::kHelp, "-help"},
      {{"-"}, Kind::kUnknownOption, "-"},
      {{"/"}, Kind::kUnknownOption, "/"},
      {{"/force", "/x"}, Kind::kUnknownOption, "/x"},
      {{"list", "-d", "-q"}, Kind::kUnknownOption, "-q"},
      {{"-d", "music"}, Kind::kGoOn, ""},
  };
  for (const ArgumentCase& c : cases) {
    ResetOptions();
    const ArgumentsOutcome outcome = ReadArguments(c.args);
    EXPECT_EQ(outcome.kind, c.kind) << c.args[0];
    if (c.kind != Kind::kGoOn) {
      EXPECT_EQ(outcome.argument, c.argument) << c.args[0];
    }
  }
}

TEST(ReadArgumentsTest, OptionLettersSetTheirFlagsInAnyCaseAndOrder) {
  ResetOptions();
  EXPECT_EQ(ReadArguments({"music", "-D", "/f", "-Swap", "-u", "-V"}).kind, Kind::kGoOn);
  EXPECT_TRUE(DirectoryMode);
  EXPECT_TRUE(ForceRename);
  EXPECT_TRUE(SwapArtistTitle);
  EXPECT_TRUE(UseUnderscores);
  EXPECT_FALSE(StripVarious);
  EXPECT_EQ(TargetName, "music");

  ResetOptions();
  EXPECT_EQ(ReadArguments({"a.m3u", "b.m3u"}).kind, Kind::kGoOn);
  EXPECT_EQ(TargetName, "b.m3u");  // the last name counts
  EXPECT_FALSE(DirectoryMode || ForceRename || SwapArtistTitle || UseUnderscores);
  EXPECT_TRUE(StripVarious);
}

// Where "/" begins absolute paths, an argument beginning with it is a name when it holds
// a second "/" or names an entry; on Windows it is always an option.
TEST(ReadArgumentsTest, SlashArgumentsAreNamesWhereTheyBeginPaths) {
  struct Case {
    std::string arg;
    Kind windows, posix;
  };
  const std::vector<Case> cases = {
      {"/", Kind::kUnknownOption, Kind::kUnknownOption},
      {"/h", Kind::kHelp, Kind::kHelp},
      {"/?", Kind::kHelp, Kind::kHelp},
      {"/help", Kind::kHelp, Kind::kHelp},
      {"/f", Kind::kGoOn, Kind::kGoOn},
      {"/home/list.m3u", Kind::kHelp, Kind::kGoOn},
      {"/music/list.m3u", Kind::kUnknownOption, Kind::kGoOn},
      {"/h/", Kind::kHelp, Kind::kGoOn},
      {"/tmp", Kind::kUnknownOption, Kind::kGoOn},  // an existing directory
  };
  const bool posix = platform::kPathRules.separator == '/';
#ifdef _WIN32
  EXPECT_FALSE(posix);
#else
  EXPECT_TRUE(posix);
#endif
  for (const Case& c : cases) {
    ResetOptions();
    const Kind expected = posix ? c.posix : c.windows;
    EXPECT_EQ(ReadArguments({c.arg}).kind, expected) << c.arg;
    EXPECT_EQ(TargetName, expected == Kind::kGoOn && c.arg != "/f" ? c.arg : "") << c.arg;
    EXPECT_EQ(ForceRename, c.arg == "/f") << c.arg;
  }
}

TEST(ReadArgumentsTest, ANameIsTakenWholeAndAnOptionShownCut) {
  ResetOptions();
  const std::string name(300, 'n');
  ReadArguments({name});
  EXPECT_EQ(TargetName, name);
  const ArgumentsOutcome outcome = ReadArguments({"-" + std::string(299, 'z')});
  EXPECT_EQ(outcome.kind, Kind::kUnknownOption);
  EXPECT_EQ(outcome.argument, "-" + std::string(254, 'z'));
}

TEST(PlaylistNameTest, M3uIsAppendedOnlyToAMissingNameWithoutADot) {
  testing_support::ScopedTempDir dir;
  testing_support::ScopedCurrentDir in(dir.path());
  testing_support::WriteFile(dir / "songs", "#EXTM3U\r\n");
  testing_support::MakeDir(dir / "folder");
  testing_support::MakeDir(dir / "my.dir");
  testing_support::WriteFile(dir / "mix.m3u8", "#EXTM3U\r\n");
  testing_support::WriteFile(dir / "both.m3u", "#EXTM3U\r\n");
  testing_support::WriteFile(dir / "both.m3u8", "#EXTM3U\r\n");
  struct Case {
    std::string name, expected;
  };
  std::vector<Case> cases = {
      {"list", "list.m3u"},           // nothing of that name
      {"songs", "songs"},             // an existing file
      {"folder", "folder"},           // an existing directory counts as existing
      {"my.list", "my.list"},         // holds a "."
      {"my.dir/list", "my.dir/list"}, // a "." in a directory part counts too
      {"", ".m3u"},
      {"mix", "mix.m3u8"},            // only the ".m3u8" form exists
      {"both", "both.m3u"},           // ".m3u" first
      {"mix.", "mix."},               // a "." keeps the name as it is
      // Taken and given whole: the name of 300 is not the existing one of 255.
      {std::string(255, 'p'), std::string(255, 'p') + ".m3u"},
      {std::string(300, 'p'), std::string(300, 'p') + ".m3u"},
  };
#ifndef _WIN32
  testing_support::WriteFile(dir / std::string(255, 'p'), "");  // beyond Windows' MAX_PATH here
  cases[cases.size() - 2].expected = std::string(255, 'p');
#endif
  for (const Case& c : cases) EXPECT_EQ(DefaultedPlaylistName(c.name), c.expected) << c.name;
  EXPECT_EQ(platform::TakeIoError(), 0);
}

}  // namespace
}  // namespace tool
