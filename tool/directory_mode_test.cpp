#include "tool/directory_mode.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/utf8.h"
#include "platform/virtual/console.h"
#include "tests/support/scoped_console.h"
#include "tests/support/test_support.h"
#include "tool/options.h"

namespace tool {
namespace {

using testing_support::ListDir;
using testing_support::MakeDir;
using testing_support::ScopedCurrentDir;
using testing_support::ScopedTempDir;

struct ConversionCase {
  const char* label;
  std::string name;
  std::string with_255;          // the default replacement
  std::string with_underscores;  // -u
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.label; }

class ConvertDirectoryNameTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertDirectoryNameTest, ReplacesDirBlankSetMembersOnly) {
  const ConversionCase& c = GetParam();
  EXPECT_EQ(ConvertDirectoryName(c.name, DirReplacementChar(false)), c.with_255);
  EXPECT_EQ(ConvertDirectoryName(c.name, DirReplacementChar(true)), c.with_underscores);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConvertDirectoryNameTest,
    testing::Values(
        ConversionCase{"plain", "Rock", "Rock", "Rock"},
        ConversionCase{"empty", "", "", ""},
        ConversionCase{"blank", "My Music", "My\xffMusic", "My_Music"},
        ConversionCase{"underscore", "Old_Stuff", "Old\xffStuff", "Old_Stuff"},
        ConversionCase{"byte_255", "My\xffMusic", "My\xffMusic", "My_Music"},
        ConversionCase{"control_characters", "Tab\tName\x01\x1f", "Tab\xffName\xff\xff", "Tab_Name__"},
        ConversionCase{"every_blank_kept_in_place", "  a  b ", "\xff\xff" "a\xff\xff" "b\xff", "__a__b_"},
        ConversionCase{"slash", "AC/DC", "AC\xff" "DC", "AC_DC"},
        // 239 leads well-formed three-byte characters: U+FF2D, U+FEFF, U+FFFF.
        ConversionCase{"utf8_lead_239", "\xef\xbc\xad" "usic Box", "\xef\xbc\xad" "usic\xff" "Box", "\xef\xbc\xad" "usic_Box"},
        ConversionCase{"utf8_byte_order_mark", "\xef\xbb\xbf" "A B", "\xef\xbb\xbf" "A\xff" "B", "\xef\xbb\xbf" "A_B"},
        ConversionCase{"utf8_max_bmp", "x\xef\xbf\xbf", "x\xef\xbf\xbf", "x\xef\xbf\xbf"},
        // U+00FF in UTF-8 is not byte 255.
        ConversionCase{"utf8_y_diaeresis", "My\xc3\xbfMusic", "My\xc3\xbfMusic", "My\xc3\xbfMusic"},
        ConversionCase{"utf8_four_bytes", "\xf0\x9f\x8e\xb5 Song", "\xf0\x9f\x8e\xb5\xffSong", "\xf0\x9f\x8e\xb5_Song"},
        // A lone 239, or one that starts no well-formed character, is replaced.
        ConversionCase{"lone_239", "Caf\xef Noir", "Caf\xff\xffNoir", "Caf__Noir"},
        ConversionCase{"cut_sequence", "Box \xef\xbc", "Box\xff\xff\xbc", "Box__\xbc"},
        ConversionCase{"bad_continuation", "\xef\xbc" "A", "\xff\xbc" "A", "_\xbc" "A"},
        ConversionCase{"blank_after_lead", "\xef\xbc ", "\xff\xbc\xff", "_\xbc_"},
        // 0xED followed by 0xA0 would be a surrogate: not well-formed, and 0xED is no member.
        ConversionCase{"surrogate_form", "\xed\xa0\x80 x", "\xed\xa0\x80\xffx", "\xed\xa0\x80_x"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.label); });

TEST(ConvertDirectoryName, EveryByteValueAloneIsReplacedExactlyWhenInDirBlankSet) {
  for (int b = 0; b < 256; ++b) {
    const std::string name = "a" + std::string(1, static_cast<char>(b)) + "z";
    const bool member = b <= 32 || b == 47 || b == 95 || b == 239 || b == 255;
    const std::string expected = member ? std::string("a_z") : name;
    EXPECT_EQ(ConvertDirectoryName(name, '_'), expected) << "byte " << b;
  }
}

// The conversion as first written, one position at a time: the scanning one must
// give the same names.
std::string ReferenceDirectoryName(std::string name, uint8_t replacement) {
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t length = platform::Utf8SequenceAt(name, i)) {
      i += length;
      continue;
    }
    if (DirBlankSet.Contains(static_cast<uint8_t>(name[i]))) name[i] = static_cast<char>(replacement);
    ++i;
  }
  return name;
}

// Every byte value at each offset within and across sixteen-byte steps, at the end,
// and after each kind of UTF-8 lead byte, with both replacements.
TEST(ConvertDirectoryName, EveryByteValueMatchesThePositionByPositionConversion) {
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::vector<std::string> names = testing_support::ByteInEveryPlace(byte);
    names.push_back(std::string(1, byte) + "Bc");  // first, too
    for (const bool underscores : {false, true})
      for (const std::string& name : names)
        ASSERT_EQ(ConvertDirectoryName(name, DirReplacementChar(underscores)),
                  ReferenceDirectoryName(name, DirReplacementChar(underscores)))
            << "byte " << b << " in " << testing::PrintToString(name) << (underscores ? " -u" : "");
  }
}

TEST(DirBlankSet, HoldsExactlyTheThirtySevenBytes) {
  EXPECT_EQ(DirBlankSet.Count(), 37u);
  for (unsigned b = 0; b <= 32; ++b) EXPECT_TRUE(DirBlankSet.Contains(static_cast<uint8_t>(b))) << b;
  for (const uint8_t b : {47, 95, 239, 255}) EXPECT_TRUE(DirBlankSet.Contains(b)) << int(b);
}

TEST(ConvertDirectoryName, IsIdempotent) {
  for (const std::string name : {"My Music", "Old_Stuff", "Caf\xef Noir", "\xef\xbc\xad a_b\xff", "Box \xef\xbc"}) {
    for (const bool underscores : {false, true}) {
      const std::string once = ConvertDirectoryName(name, DirReplacementChar(underscores));
      EXPECT_EQ(ConvertDirectoryName(once, DirReplacementChar(underscores)), once) << name;
      EXPECT_EQ(once.size(), std::string(name).size());
    }
  }
}

// The mode run in-process: the console is a virtual one and the interpreter cannot be
// started, so nothing is renamed and the lines and the current directory can be read.
class DirectoryModeInProcess : public testing::Test {
 protected:
  void SetUp() override { ResetOptions(); }
  void TearDown() override { ResetOptions(); }
  const std::string& Output() { return console_->output(); }

  ScopedTempDir dir_;
  testing_support::ScopedEnv comspec_{"COMSPEC", dir_ / "no-such-interpreter"};

 private:
  testing_support::ScopedVirtualConsole console_;
};

TEST_F(DirectoryModeInProcess, NamedDirectoryFailedStartsAndTheCurrentDirectoryIsKept) {
  MakeDir(dir_ / "music");
  MakeDir(dir_ / "music/My Music");
  ScopedCurrentDir here(dir_.path());
  const std::string before = platform::CurrentDirectory();

  const DirectoryModeOutcome outcome = RunDirectoryMode("music");
  EXPECT_EQ(outcome.fatal, std::nullopt);
  EXPECT_FALSE(outcome.all_done);

  EXPECT_EQ(platform::CurrentDirectory(), before);
  const std::string& out = Output();
  // The interpreter could not be started: a non-zero figure before " (dos)", and the
  // folder is marked.
  EXPECT_EQ(out.rfind("My Music -> My\xffMusic  Res=0 (io)/", 0), 0u) << out;
  EXPECT_EQ(out.find("0 (io)/0 (dos)"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(" (dos) - NOT RENAMED\r\n")) << out;
  EXPECT_EQ(ListDir(dir_ / "music"), std::vector<std::string>{"My Music/"});
}

TEST_F(DirectoryModeInProcess, NoNameConvertsTheCurrentOne) {
  MakeDir(dir_ / "Rock");
  ScopedCurrentDir here(dir_.path());
  const std::string before = platform::CurrentDirectory();

  const DirectoryModeOutcome outcome = RunDirectoryMode("");
  EXPECT_EQ(outcome.fatal, std::nullopt);
  EXPECT_TRUE(outcome.all_done);

  EXPECT_EQ(platform::CurrentDirectory(), before);
  EXPECT_EQ(Output(),
            "Directory \"\" does not exist using current directory\r\n"
            "Rock -> Rock  Res= - SKIPPED (unchanged)\r\n");
}

// A mistyped name must not convert the folders of the current directory.
TEST_F(DirectoryModeInProcess, NamedDirectoryThatDoesNotExistConvertsNothing) {
  MakeDir(dir_ / "My Music");
  testing_support::WriteFile(dir_ / "notes.txt", "notes");
  ScopedCurrentDir here(dir_.path());
  const std::string before = platform::CurrentDirectory();
  for (const std::string name : {"musik", "notes.txt", "My Music/nowhere"}) {
    EXPECT_EQ(RunDirectoryMode(name).fatal, "Directory \"" + name + "\" does not exist") << name;
    EXPECT_EQ(platform::CurrentDirectory(), before);
  }
  EXPECT_EQ(Output(), "");
  // The message is shown, so it is cut at 255.
  EXPECT_EQ(RunDirectoryMode(std::string(300, 'x')).fatal, ("Directory \"" + std::string(300, 'x')).substr(0, 255));
}

}  // namespace
}  // namespace tool
