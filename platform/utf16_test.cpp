// UTF-8 and UTF-16 at the seam of the wide calls: every UTF-16 text the system can give
// comes back to it unchanged, and the strict form agrees with the UTF-8 rule the name
// passes follow.
#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace platform {
namespace {

struct Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16, ConvertsCharactersOfEveryLength) {
  const std::vector<Case> cases = {
      {"Empty", "", u""},
      {"Ascii", "Track 01.mp3", u"Track 01.mp3"},
      {"TwoBytes", "Caf\xC3\xA9 \xC3\xBF", u"Caf\u00E9 \u00FF"},
      {"ThreeBytes", "\xE2\x82\xAC \xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x97\xA5", u"\u20AC \u041A\u0438\u043D\u043E \u65E5"},
      {"FourBytesAreAPair", "Party \xF0\x9F\x8E\x89", u"Party \U0001F389"},
      {"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(StrictUtf16FromUtf8(c.utf8), c.utf16) << c.name;
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.name;
  }
}

// Windows lets a name hold a surrogate without its partner; such a name still names
// its entry when it comes back.
TEST(Utf16, ALoneSurrogateKeepsItsOwnThreeBytes) {
  const std::vector<Case> cases = {
      {"LoneHigh", "a\xED\xA0\x80z", std::u16string{u'a', char16_t(0xD800), u'z'}},
      {"LoneLow", "\xED\xBF\xBF", std::u16string{char16_t(0xDFFF)}},
      {"LowBeforeHigh", "\xED\xB0\x80\xED\xA0\x80", std::u16string{char16_t(0xDC00), char16_t(0xD800)}},
      {"HighAtTheEnd", "x\xED\xAF\xBF", std::u16string{u'x', char16_t(0xDBFF)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8) << c.name;
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.name;
    EXPECT_FALSE(StrictUtf16FromUtf8(c.utf8)) << c.name;
  }
}

TEST(Utf16, StrayBytesBecomeTheReplacementCharacterOrNothingWhenStrict) {
  const std::vector<Case> cases = {
      {"Latin1", "Caf\xE9", u"Caf\uFFFD"},
      {"LoneContinuation", "a\x80" "b", u"a\uFFFDb"},
      {"CutSequence", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"Byte255", "My\xFFMusic", u"My\uFFFDMusic"},
      {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16) << c.name;
    EXPECT_FALSE(StrictUtf16FromUtf8(c.utf8)) << c.name;
  }
}

// Random UTF-16 texts, surrogates alone and in pairs among them, come back unchanged.
TEST(Utf16, EveryUtf16TextComesBackUnchanged) {
  std::mt19937 random(16);
  const std::vector<char16_t> units = {u'a', u' ', 0x00E9, 0x00FF, 0x07FF, 0x0800, 0xD7FF, 0xD800, 0xDBFF,
                                       0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x0000, 0x007F, 0x0080};
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    for (std::size_t n = random() % 8; n > 0; --n)
      text += random() % 2 ? units[random() % units.size()] : static_cast<char16_t>(random());
    const std::string utf8 = Utf8FromUtf16(text);
    ASSERT_EQ(Utf16FromUtf8(utf8), text);
    bool lone = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF, low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
      if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
      } else if (high || low) {
        lone = true;
      }
    }
    // Without a lone surrogate it is well-formed UTF-8, the form the name passes keep.
    ASSERT_EQ(IsWellFormedUtf8(utf8), !lone);
    ASSERT_EQ(StrictUtf16FromUtf8(utf8).has_value(), !lone);
  }
}

// The strict conversion accepts exactly what the UTF-8 rule of the name passes calls
// well-formed, and then gives what the lenient one gives.
TEST(Utf16, StrictAcceptsExactlyWellFormedUtf8) {
  std::mt19937 random(8);
  const std::vector<std::string> pieces = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\x89", "\xC3", "\x80",
                                           "\xED\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF",
                                           "\xF4\x90", "\xC1\xBF", "\xE0\x9F\xBF", "\xFF", "\xF0\x8F"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (std::size_t n = random() % 6; n > 0; --n)
      text += random() % 4 ? pieces[random() % pieces.size()] : std::string(1, static_cast<char>(random()));
    const std::optional<std::u16string> strict = StrictUtf16FromUtf8(text);
    ASSERT_EQ(strict.has_value(), IsWellFormedUtf8(text)) << testing::PrintToString(text);
    if (strict) {
      ASSERT_EQ(*strict, Utf16FromUtf8(text));
      ASSERT_EQ(Utf8FromUtf16(*strict), text);
    }
  }
}

}  // namespace
}  // namespace platform
