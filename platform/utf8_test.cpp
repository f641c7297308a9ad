// The lead bytes of UTF-8, and the sequences they start, against the encoding itself:
// every code point encoded here, apart from the code under test.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

namespace platform {
namespace {

// `code_point` in UTF-8, written out from the encoding's bit layout.
std::string Encoded(char32_t code_point) {
  std::string text;
  const auto put = [&](unsigned byte) { text += static_cast<char>(byte); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | code_point >> 6);
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | code_point >> 12);
    put(0x80 | (code_point >> 6 & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | code_point >> 18);
    put(0x80 | (code_point >> 12 & 0x3F));
    put(0x80 | (code_point >> 6 & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
  return text;
}

bool IsSurrogate(char32_t code_point) { return code_point >= 0xD800 && code_point <= 0xDFFF; }

// A byte leads a character exactly when some code point beyond ASCII is encoded with
// it first, and every such code point has as many bytes as its lead says. The set the
// name conversions stop at, derived from the length, must agree over all 256 bytes.
TEST(Utf8LeadBytes, AreTheFirstBytesOfEveryEncodedCodePoint) {
  std::array<std::size_t, 256> length{};  // 0: no code point begins with the byte
  for (char32_t code_point = 0x80; code_point <= 0x10FFFF; ++code_point) {
    if (IsSurrogate(code_point)) continue;
    const std::string text = Encoded(code_point);
    length[static_cast<uint8_t>(text[0])] = text.size();
  }
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    EXPECT_EQ(Utf8LengthOfLead(byte), length[b]) << "byte " << b;
    EXPECT_EQ(kUtf8LeadBytes.Contains(byte), length[b] != 0) << "byte " << b;
  }
  EXPECT_EQ(kUtf8LeadBytes.Count(), 0xF4u - 0xC2u + 1);
}

// Every code point beyond ASCII is one well-formed sequence of its whole length, and a
// surrogate, an overlong form or one cut short is none.
TEST(Utf8SequenceAt, FindsEveryEncodedCodePointAndNoFalseOne) {
  for (char32_t code_point = 0x80; code_point <= 0x10FFFF; ++code_point) {
    const std::string text = Encoded(code_point);
    const std::size_t expected = IsSurrogate(code_point) ? 0 : text.size();
    ASSERT_EQ(Utf8SequenceAt(text, 0), expected) << std::hex << static_cast<unsigned long>(code_point);
    if (expected != 0) {
      ASSERT_EQ(Utf8CodePoint(text, 0, expected), code_point);
    }
    ASSERT_EQ(Utf8SequenceAt(text.substr(0, text.size() - 1), 0), 0u);
  }
  for (const char* overlong : {"\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xF0\x80\x80\xAF",
                               "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80"})
    EXPECT_EQ(Utf8SequenceAt(overlong, 0), 0u) << testing::PrintToString(std::string(overlong));
}

}  // namespace
}  // namespace platform
