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
    const ArgumentsOutcome outcome = ReadArguments(c.args);
    EXPECT_EQ(outcome.kind, c.kind) << c.args[0];
    if (c.kind != Kind::kGoOn) {
      EXPECT_EQ(outcome.argument, c.argument) << c.args[0];
    }
  }
}

TEST(ReadArgumentsTest, OptionLettersSetTheirFlagsInAnyCaseAndOrder) {
  ArgumentsOutcome outcome = ReadArguments({"music", "-D", "/f", "-Swap", "-u", "-V"});
  EXPECT_EQ(outcome.kind, Kind::kGoOn);
  EXPECT_EQ(outcome.options.mode, Mode::kDirectory);
  EXPECT_TRUE(outcome.options.force_rename);
  EXPECT_TRUE(outcome.options.swap_artist_title);
  EXPECT_TRUE(outcome.options.use_underscores);
  EXPECT_FALSE(outcome.options.strip_various);
  EXPECT_EQ(outcome.options.target_name, "music");

  outcome = ReadArguments({"a.m3u"});
  EXPECT_EQ(outcome.kind, Kind::kGoOn);
  EXPECT_EQ(outcome.options.target_name, "a.m3u");
  EXPECT_EQ(outcome.options.mode, Mode::kPlaylist);
  EXPECT_FALSE(outcome.options.force_rename || outcome.options.swap_artist_title || outcome.options.use_underscores);
  EXPECT_TRUE(outcome.options.strip_various);
}

// A second name is an error, never silently the one that counts: an unquoted
// "My Music" would convert the folders of Music.
TEST(ReadArgumentsTest, MoreThanOneNameIsAnError) {
  const std::vector<ArgumentCase> cases = {
      {{"-d", "My", "Music", "-u"}, Kind::kMoreThanOneName, "\"My\" \"Music\""},
      {{"a.m3u", "b.m3u"}, Kind::kMoreThanOneName, "\"a.m3u\" \"b.m3u\""},
      {{"My", "Great", "-f", "Music"}, Kind::kMoreThanOneName, "\"My\" \"Great\" \"Music\""},
      {{"", "list"}, Kind::kMoreThanOneName, "\"\" \"list\""},
      // An option that ends the reading comes first, as always.
      {{"My", "Music", "-?"}, Kind::kHelp, "-?"},
      {{"My", "-x", "Music"}, Kind::kUnknownOption, "-x"},
  };
  for (const ArgumentCase& c : cases) {
    const ArgumentsOutcome outcome = ReadArguments(c.args);
    EXPECT_EQ(outcome.kind, c.kind) << testing::PrintToString(c.args);
    EXPECT_EQ(outcome.argument, c.argument) << testing::PrintToString(c.args);
  }
}

// Where "/" begins absolute paths, an argument beginning with it is an option only when
// it is "/" alone or "/" and one more character, whatever exists: a mistyped path is a
// name, never an option read from its first letter. On Windows it is always an option.
TEST(ReadArgumentsTest, SlashArgumentsAreNamesWhereTheyBeginPaths) {
  struct Case {
    std::string arg;
    Kind windows, posix;
    bool windows_directory_mode;  // the letter D on Windows
  };
  const std::vector<Case> cases = {
      {"/", Kind::kUnknownOption, Kind::kUnknownOption, false},
      {"/h", Kind::kHelp, Kind::kHelp, false},
      {"/?", Kind::kHelp, Kind::kHelp, false},
      {"/f", Kind::kGoOn, Kind::kGoOn, false},
      {"/q", Kind::kUnknownOption, Kind::kUnknownOption, false},
      {"/help", Kind::kHelp, Kind::kGoOn, false},
      {"/data", Kind::kGoOn, Kind::kGoOn, true},  // no second "/", nothing of that name
      {"/usb", Kind::kGoOn, Kind::kGoOn, false},
      {"/home/list.m3u", Kind::kHelp, Kind::kGoOn, false},
      {"/music/list.m3u", Kind::kUnknownOption, Kind::kGoOn, false},
      {"/h/", Kind::kHelp, Kind::kGoOn, false},
      {"/tmp", Kind::kUnknownOption, Kind::kGoOn, false},  // an existing directory
  };
  const bool posix = platform::kPathRules.separator == '/';
#ifdef _WIN32
  EXPECT_FALSE(posix);
#else
  EXPECT_TRUE(posix);
#endif
  for (const Case& c : cases) {
    const Kind expected = posix ? c.posix : c.windows;
    const ArgumentsOutcome outcome = ReadArguments({c.arg});
    EXPECT_EQ(outcome.kind, expected) << c.arg;
    const bool name = posix && c.arg.size() > 2;
    EXPECT_EQ(outcome.options.target_name, name ? c.arg : "") << c.arg;
    EXPECT_EQ(outcome.options.force_rename, c.arg == "/f") << c.arg;
    EXPECT_EQ(outcome.options.mode == Mode::kDirectory, !posix && c.windows_directory_mode) << c.arg;
    EXPECT_EQ(outcome.options.use_underscores, !posix && c.arg == "/usb") << c.arg;
  }
}

TEST(ReadArgumentsTest, ANameIsTakenWholeAndAnOptionShownCut) {
  const std::string name(300, 'n');
  EXPECT_EQ(ReadArguments({name}).options.target_name, name);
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
  // Folders beside the playlists: only files count.
  testing_support::MakeDir(dir / "songs2");
  testing_support::WriteFile(dir / "songs2.m3u", "#EXTM3U\r\n");
  testing_support::MakeDir(dir / "eight");
  testing_support::WriteFile(dir / "eight.m3u8", "#EXTM3U\r\n");
  testing_support::MakeDir(dir / "dir.m3u");
  testing_support::MakeDir(dir / "twice");
  testing_support::MakeDir(dir / "twice.m3u");
  testing_support::WriteFile(dir / "twice.m3u8", "#EXTM3U\r\n");
  struct Case {
    std::string name, expected;
  };
  std::vector<Case> cases = {
      {"list", "list.m3u"},           // nothing of that name
      {"songs", "songs"},             // an existing file
      {"folder", "folder.m3u"},       // a directory is no playlist
      {"songs2", "songs2.m3u"},       // a folder beside its playlist
      {"eight", "eight.m3u8"},
      {"twice", "twice.m3u8"},        // twice.m3u is a folder, twice.m3u8 a file
      {"dir", "dir.m3u"},             // dir.m3u is a folder: appended all the same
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
