// Windows' code pages as the conversions use them: strict both ways, no look-alike and
// no default character, the composed form, short names, and the code page a batch
// file is read in.
#include "platform/code_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

TEST(Win32CodePages, TheScriptIsReadInTheConsolesCodePageOrElseTheOemOne) {
  const UINT console = GetConsoleOutputCP();
  EXPECT_EQ(ScriptCodePage(), console != 0 ? console : GetOEMCP());
  EXPECT_EQ(AnsiCodePage(), GetACP());
  EXPECT_EQ(NameTextOf255(), "\xC3\xBF");  // ÿ, byte 255 of code page 1252
}

TEST(Win32CodePages, EncodingGivesNoLookAlikeAndNoDefaultCharacter) {
  EXPECT_EQ(EncodeCodePage(437, u"Caf\u00E9 Bj\u00F6rk"), "Caf\x82 Bj\x94rk");
  EXPECT_EQ(EncodeCodePage(437, u"S\u00F8ren \u00D8"), std::nullopt);  // best fit: "Soren O"
  EXPECT_EQ(EncodeCodePage(437, u"\u20AC"), std::nullopt);              // default: "?"
  EXPECT_EQ(EncodeCodePage(1252, u"\u20AC"), "\x80");
  EXPECT_EQ(EncodeCodePage(437, std::u16string{char16_t(0xD800)}), std::nullopt);
  EXPECT_EQ(EncodeCodePage(kUtf8CodePage, u"\U0001F389"), "\xF0\x9F\x8E\x89");
  EXPECT_EQ(EncodeCodePage(kUtf8CodePage, std::u16string{char16_t(0xD800)}), std::nullopt);
  EXPECT_EQ(EncodeCodePage(437, u""), "");
  EXPECT_EQ(EncodeCodePage(12345, u"a"), std::nullopt);  // no such code page
}

TEST(Win32CodePages, DecodingRefusesWhatACodePageDoesNotDefine) {
  EXPECT_EQ(DecodeCodePage(437, "Caf\x82"), u"Caf\u00E9");
  EXPECT_EQ(DecodeCodePage(437, "\x01\x7F"), u"\u0001\u007F");
  EXPECT_EQ(DecodeCodePage(932, "\x93\xFA\x96\x7B"), u"\u65E5\u672C");
  EXPECT_EQ(DecodeCodePage(932, "\x81"), std::nullopt);  // a lead byte without its second
  EXPECT_EQ(DecodeCodePage(kUtf8CodePage, "Caf\xE9"), std::nullopt);
  EXPECT_EQ(DecodeCodePage(1252, ""), u"");
}

TEST(Win32CodePages, TheComposedFormJoinsALetterAndItsAccent) {
  EXPECT_EQ(ComposedForm(u"Cafe\u0301"), u"Caf\u00E9");
  EXPECT_EQ(ComposedForm(u"A\u030A \u212B"), u"\u00C5 \u00C5");  // and the Angstrom sign is the letter
  EXPECT_EQ(ComposedForm(u"Caf\u00E9"), u"Caf\u00E9");
  EXPECT_EQ(ComposedForm(u""), u"");
}

TEST(Win32CodePages, AShortNameIsOnlyGivenForAFileThatIsThere) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "Кино - Группа крови.mp3", "k");
  const std::optional<std::u16string> short_name = ShortPathName(Utf16FromUtf8(dir / "Кино - Группа крови.mp3"));
  if (!short_name) GTEST_SKIP() << "this volume keeps no short names";
  EXPECT_EQ(EncodeCodePage(437, *short_name).has_value(), true) << Utf8FromUtf16(*short_name);
  EXPECT_EQ(ShortPathName(Utf16FromUtf8(dir / "missing.mp3")), std::nullopt);
  EXPECT_EQ(ShortPathName(u""), std::nullopt);
}

}  // namespace
}  // namespace platform
