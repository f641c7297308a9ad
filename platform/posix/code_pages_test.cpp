// POSIX has no code pages: the interpreter takes a batch file's bytes as they are, and
// only UTF-8 is known to the conversions.
#include "platform/code_pages.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PosixCodePages, TheScriptIsBytesAndOnlyUtf8IsKnown) {
  EXPECT_EQ(ScriptCodePage(), 0u);
  EXPECT_EQ(AnsiCodePage(), 0u);
  EXPECT_EQ(NameTextOf255(), "\xFF");
  EXPECT_EQ(DecodeCodePage(kUtf8CodePage, "Caf\xC3\xA9"), u"Caf\u00E9");
  EXPECT_EQ(DecodeCodePage(kUtf8CodePage, "Caf\xE9"), std::nullopt);
  EXPECT_EQ(EncodeCodePage(kUtf8CodePage, u"\U0001F389"), "\xF0\x9F\x8E\x89");
  EXPECT_EQ(EncodeCodePage(kUtf8CodePage, std::u16string{char16_t(0xDC00)}), std::nullopt);
  EXPECT_EQ(DecodeCodePage(437, "a"), std::nullopt);
  EXPECT_EQ(EncodeCodePage(1252, u"a"), std::nullopt);
  EXPECT_EQ(ComposedForm(u"Cafe\u0301"), u"Cafe\u0301");  // no name is ever normalised here
  EXPECT_EQ(ShortPathName(u"/etc/passwd"), std::nullopt);
}

}  // namespace
}  // namespace platform
