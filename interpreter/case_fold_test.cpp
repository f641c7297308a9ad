// The twin rule: Unicode's simple case folding for UTF-8 names, ASCII for the rest,
// and the fast forms of it against the table they are derived from.
#include "interpreter/case_fold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/ascii.h"

namespace sonvia_cmd {
namespace {

// The case key made one code point at a time from the table, for the fast forms to be
// compared with.
std::string ReferenceKey(std::string_view name) {
  std::string key;
  AppendCaseKey(name, key);
  return key;
}

TEST(CaseFoldTable, IsSortedAndFoldsOnceForAll) {
  for (std::size_t i = 1; i < case_folding::kCount; ++i) EXPECT_LT(case_folding::kFrom[i - 1], case_folding::kFrom[i]);
  for (std::size_t i = 0; i < case_folding::kCount; ++i) {
    const char32_t folded = case_folding::kTo[i];
    EXPECT_EQ(FoldCodePoint(folded), folded) << std::hex << static_cast<std::uint32_t>(case_folding::kFrom[i]);
    EXPECT_EQ(FoldCodePoint(case_folding::kFrom[i]), folded);
  }
  EXPECT_STREQ(case_folding::kUnicodeVersion, "15.0.0");
}

// The ASCII fold, the platform's letter case, is the table's rows below U+0080, byte
// for byte, and leaves every other byte as it is.
TEST(CaseFoldAscii, IsTheTableBelow128) {
  for (char32_t c = 0; c < 128; ++c) {
    EXPECT_EQ(static_cast<char32_t>(platform::AsciiLowerCase(static_cast<char>(c))), FoldCodePoint(c)) << int(c);
    EXPECT_EQ(kAsciiFold[c], platform::AsciiLowerCase(static_cast<char>(c))) << int(c);
  }
  for (int b = 128; b < 256; ++b) EXPECT_EQ(platform::AsciiLowerCase(static_cast<char>(b)), static_cast<char>(b));
}

// The word-at-a-time fold against the byte fold: every ASCII byte in every place of a word,
// among neighbours of every kind.
TEST(CaseFoldAscii, WordFoldIsTheByteFoldInEveryPlace) {
  std::mt19937 random(11);
  for (int round = 0; round < 64; ++round) {
    for (unsigned place = 0; place < 8; ++place) {
      for (unsigned c = 0; c < 128; ++c) {
        unsigned char bytes[8];
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random() % 128);
        bytes[place] = static_cast<unsigned char>(c);
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        const std::uint64_t folded = FoldAsciiWord(word);
        unsigned char out[8];
        std::memcpy(out, &folded, 8);
        for (unsigned k = 0; k < 8; ++k)
          ASSERT_EQ(static_cast<char>(out[k]), platform::AsciiLowerCase(static_cast<char>(bytes[k])))
              << "byte " << c << " at " << place;
      }
    }
  }
}

// EqualsIgnoringCase, which compares words, against the platform's comparison byte by
// byte: every pair of byte values in each place of a name longer than a word.
TEST(CaseFoldAscii, EqualsIgnoringCaseIsTheByteComparison) {
  for (unsigned place : {0u, 7u, 8u, 12u}) {
    for (int x = 0; x < 256; ++x) {
      for (int y = 0; y < 256; ++y) {
        std::string a = "Artist - Song", b = "aRTIST - sONG";
        a[place] = static_cast<char>(x);
        b[place] = static_cast<char>(y);
        ASSERT_EQ(EqualsIgnoringCase(a, b), platform::EqualsIgnoringAsciiCase(a, b)) << x << " " << y << " at " << place;
      }
    }
  }
  EXPECT_FALSE(EqualsIgnoringCase("a", "ab"));
}

struct TwinCase {
  const char* label;
  std::string a, b;
  bool twins;
};

class Twins : public testing::TestWithParam<TwinCase> {};

TEST_P(Twins, FollowTheRule) {
  const TwinCase& c = GetParam();
  EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.twins);
  EXPECT_EQ(SameIgnoringCase(c.b, c.a), c.twins);
  if (c.twins) {
    EXPECT_EQ(CaseHash(c.a), CaseHash(c.b));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, Twins,
    testing::Values(TwinCase{"ascii_letters", "Artist - Song.MP3", "aRTIST - sONG.mp3", true},
                    TwinCase{"ascii_different", "a.mp3", "b.mp3", false},
                    TwinCase{"accented_capital", "\xC3\x89lan - Vital.mp3", "\xC3\xA9lan - vital.mp3", true},
                    TwinCase{"umlauts", "\xC3\x84rger \xC3\x9C" "ber", "\xC3\xA4rger \xC3\xBC" "ber", true},
                    TwinCase{"greek_final_sigma", "\xCE\xA3", "\xCF\x82", true},
                    TwinCase{"cyrillic", "\xD0\x9C\xD0\xA3\xD0\x97", "\xD0\xBC\xD1\x83\xD0\xB7", true},
                    TwinCase{"kelvin_sign_is_k", "\xE2\x84\xAA", "k", true},
                    TwinCase{"capital_sharp_s_simple", "\xE1\xBA\x9E", "\xC3\x9F", true},
                    // Full folding would make these twins; the file systems use the simple one.
                    TwinCase{"sharp_s_is_not_ss", "\xC3\x9F", "ss", false},
                    TwinCase{"dotted_i_stays", "\xC4\xB0", "i", false},
                    // Not UTF-8: bytes of a code page, of which only ASCII letters fold.
                    TwinCase{"latin1_bytes_do_not_fold", "\xC9lan", "\xE9lan", false},
                    TwinCase{"latin1_ascii_part_folds", "ABC\xFF", "abc\xFF", true},
                    TwinCase{"utf8_beside_latin1", "\xC3\x89", "\xC9", false},
                    TwinCase{"cut_sequence_folds_ascii", "A\xC3", "a\xC3", true}),
    [](const testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.label); });

// The hash of a name is the hash of its key, also where the ASCII path makes it
// without the key: names of every length around the word size, ASCII and not.
TEST(CaseHash, IsTheHashOfTheKey) {
  std::mt19937 random(5);
  const std::string pieces[] = {"a", "Z", "_", " ", "\xC3\x89", "\xFF", "\xE2\x84\xAA", "\x7F", "@", "["};
  for (int round = 0; round < 2000; ++round) {
    std::string name;
    for (std::size_t n = random() % 20; n > 0; --n) name += pieces[random() % std::size(pieces)];
    ASSERT_EQ(CaseHash(name), HashOfKey(ReferenceKey(name))) << testing::PrintToString(name);
  }
  EXPECT_NE(CaseHash("a"), CaseHash(std::string_view("a\0", 2)));  // the length counts, not only the bytes
  EXPECT_NE(CaseHash(""), CaseHash(std::string(1, '\0')));
}

}  // namespace
}  // namespace sonvia_cmd
