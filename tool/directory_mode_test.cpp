#include "tool/directory_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The rule's byte 255 as names hold it: the byte on POSIX; on Windows, whose names are
// characters, U+00FF (ÿ) in UTF-8.
#ifdef _WIN32
const std::string kY = "\xc3\xbf";
#else
const std::string kY = "\xff";
#endif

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
        ConversionCase{"blank", "My Music", "My" + kY + "Music", "My_Music"},
        ConversionCase{"underscore", "Old_Stuff", "Old" + kY + "Stuff", "Old_Stuff"},
        ConversionCase{"byte_255", "My" + kY + "Music", "My" + kY + "Music", "My_Music"},
        ConversionCase{"control_characters", "Tab\tName\x01\x1f", "Tab" + kY + "Name" + kY + kY, "Tab_Name__"},
        ConversionCase{"every_blank_kept_in_place", "  a  b ", kY + kY + "a" + kY + kY + "b" + kY, "__a__b_"},
        ConversionCase{"slash", "AC/DC", "AC" + kY + "DC", "AC_DC"},
        // 239 leads well-formed three-byte characters: U+FF2D, U+FEFF, U+FFFF.
        ConversionCase{"utf8_lead_239", "\xef\xbc\xad" "usic Box", "\xef\xbc\xad" "usic" + kY + "Box", "\xef\xbc\xad" "usic_Box"},
        ConversionCase{"utf8_byte_order_mark", "\xef\xbb\xbf" "A B", "\xef\xbb\xbf" "A" + kY + "B", "\xef\xbb\xbf" "A_B"},
        ConversionCase{"utf8_max_bmp", "x\xef\xbf\xbf", "x\xef\xbf\xbf", "x\xef\xbf\xbf"},
        // ï is byte 239 in code page 1252, but a character of its own in a name.
        ConversionCase{"utf8_i_diaeresis", "Na\xc3\xafve Art", "Na\xc3\xafve" + kY + "Art", "Na\xc3\xafve_Art"},
        ConversionCase{"utf8_four_bytes", "\xf0\x9f\x8e\xb5 Song", "\xf0\x9f\x8e\xb5" + kY + "Song", "\xf0\x9f\x8e\xb5_Song"},
        // A lone 239, or one that starts no well-formed character, is replaced.
        ConversionCase{"lone_239", "Caf\xef Noir", "Caf" + kY + kY + "Noir", "Caf__Noir"},
        ConversionCase{"cut_sequence", "Box \xef\xbc", "Box" + kY + kY + "\xbc", "Box__\xbc"},
        ConversionCase{"bad_continuation", "\xef\xbc" "A", kY + "\xbc" "A", "_\xbc" "A"},
        ConversionCase{"blank_after_lead", "\xef\xbc ", kY + "\xbc" + kY, "_\xbc_"},
        // 0xED followed by 0xA0 would be a surrogate: not well-formed, and 0xED is no member.
        ConversionCase{"surrogate_form", "\xed\xa0\x80 x", "\xed\xa0\x80" + kY + "x", "\xed\xa0\x80_x"}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.label); });

TEST(ConvertDirectoryName, EveryByteValueAloneIsReplacedExactlyWhenInDirBlankSet) {
  for (int b = 0; b < 256; ++b) {
    const std::string name = "a" + std::string(1, static_cast<char>(b)) + "z";
    const bool member = b <= 32 || b == 47 || b == 95 || b == 239 || b == 255;
    const std::string expected = member ? std::string("a_z") : name;
    EXPECT_EQ(ConvertDirectoryName(name, '_'), expected) << "byte " << b;
  }
}

// The conversion as first written, one position at a time (the character that stands
// for byte 255 as one more member): the scanning one must give the same names.
std::string ReferenceDirectoryName(const std::string& name, uint8_t replacement) {
  const std::string written = replacement == 255 ? kY : std::string(1, static_cast<char>(replacement));
  std::string converted;
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t length = platform::Utf8SequenceAt(name, i)) {
      const std::string character = name.substr(i, length);
      converted += character == kY ? written : character;
      i += length;
      continue;
    }
    converted += DirBlankSet.Contains(static_cast<uint8_t>(name[i])) ? written : name.substr(i, 1);
    ++i;
  }
  return converted;
}

// Characters, a stray byte counting as one.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) i += std::max<std::size_t>(1, platform::Utf8SequenceAt(text, i));
  return count;
}

// Every byte value at each offset within and across sixteen-byte steps, at the end,
// and after each kind of UTF-8 lead byte, with both replacements.
TEST(ConvertDirectoryName, EveryByteValueMatchesThePositionByPositionConversion) {
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::vector<std::string> names = testing_support::ByteInEveryPlace(byte);
    names.push_back(std::string(1, byte) + "Bc");  // first, too
    names.push_back(kY + byte + kY);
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
  for (const std::string& name :
       std::vector<std::string>{"My Music", "Old_Stuff", "Caf\xef Noir", "\xef\xbc\xad a_b" + kY, "Box \xef\xbc"}) {
    for (const bool underscores : {false, true}) {
      const std::string once = ConvertDirectoryName(name, DirReplacementChar(underscores));
      EXPECT_EQ(ConvertDirectoryName(once, DirReplacementChar(underscores)), once) << name;
      EXPECT_EQ(CharacterCount(once), CharacterCount(name));
    }
  }
}

// The options of "sonvia -d DIRECTORY".
Options In(const std::string& directory) {
  Options options;
  options.mode = Mode::kDirectory;
  options.target_name = directory;
  return options;
}

// The mode run in-process: the console is a virtual one and the interpreter cannot be
// started, so nothing is renamed and the lines and the current directory can be read.
class DirectoryModeInProcess : public testing::Test {
 protected:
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

  const DirectoryModeOutcome outcome = RunDirectoryMode(In("music"));
  EXPECT_EQ(outcome.fatal, std::nullopt);
  EXPECT_FALSE(outcome.all_done);

  EXPECT_EQ(platform::CurrentDirectory(), before);
  const std::string& out = Output();
  // The interpreter could not be started: a non-zero figure before " (dos)", and the
  // folder is marked.
  EXPECT_EQ(out.rfind("My Music -> My" + kY + "Music  Res=0 (io)/", 0), 0u) << out;
  EXPECT_EQ(out.find("0 (io)/0 (dos)"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(" (dos) - NOT RENAMED\r\n")) << out;
  EXPECT_EQ(ListDir(dir_ / "music"), std::vector<std::string>{"My Music/"});
}

TEST_F(DirectoryModeInProcess, NoNameConvertsTheCurrentOne) {
  MakeDir(dir_ / "Rock");
  ScopedCurrentDir here(dir_.path());
  const std::string before = platform::CurrentDirectory();

  const DirectoryModeOutcome outcome = RunDirectoryMode(In(""));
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
    EXPECT_EQ(RunDirectoryMode(In(name)).fatal, "Directory \"" + name + "\" does not exist") << name;
    EXPECT_EQ(platform::CurrentDirectory(), before);
  }
  EXPECT_EQ(Output(), "");
  // The message is shown, so it is cut at 255.
  EXPECT_EQ(RunDirectoryMode(In(std::string(300, 'x'))).fatal, ("Directory \"" + std::string(300, 'x')).substr(0, 255));
}

}  // namespace
}  // namespace tool
