/*
 * Checks the text, bit and number helpers against tables of worked cases, and masking by round
 * trips over byte values, keys and lengths. The sort tests go further: records carry a tag in
 * bytes behind their text, so they can tell equal texts apart and show whether whole records
 * moved. The random test compares the sorted range with std::sort, then checks that the records
 * around it stayed put and that none was lost or doubled.
 */
#include "toolbox/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace toolbox {
namespace {

using namespace std::string_literals;

TEST(Strings, RemoveSpacesAndStripSpecialChars) {
  EXPECT_EQ(RemoveSpaces("  a b  c "), "abc");
  EXPECT_EQ(RemoveSpaces(""), "");
  EXPECT_EQ(RemoveSpaces("\t\xFF"), "\t\xFF");  // only byte 32 goes

  // Inputs are std::string so that the case with the s suffix keeps its leading zero byte. The
  // first literal is split after \x84 because the hex escape would otherwise take in the d that
  // follows.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ab\tc\x84" "d:e", "abcde"},
      {"x\x7F~ !", "x\x7F~ !"},               // 127 and printable ASCII stay
      {"\x00\x1F\x80\xFF::"s, ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    Str255 text(c.in);
    StripSpecialChars(text);
    EXPECT_EQ(text.view(), c.out) << c.in;
  }
}

TEST(Strings, MaxLongAndMinLongCompareSigned) {
  // Compared as unsigned values, -1 would be the larger one.
  EXPECT_EQ(MaxLong(-1, 1), 1);
  EXPECT_EQ(MinLong(-1, 1), -1);
  EXPECT_EQ(MaxLong(INT32_MIN, INT32_MAX), INT32_MAX);
  EXPECT_EQ(MinLong(INT32_MIN, INT32_MAX), INT32_MIN);
  EXPECT_EQ(MaxLong(7, 7), 7);
}

TEST(Strings, ShortenText) {
  // Limit 9 gives 3 + 2 + 4 characters. A limit equal to the length changes nothing, and neither
  // do 7 and 0, which are below the smallest limit of 8.
  struct Case {
    std::string text;
    int limit;
    std::string out;
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", 10, "ABC..LMNOP"},
      {"ABCDEFGHIJ", 9, "ABC..GHIJ"},
      {"ABCDEFGHIJ", 8, "ABC..HIJ"},
      {"ABCDEFGHIJ", 10, "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", 255, "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", 7, "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", 0, "ABCDEFGHIJ"},
      {"", 8, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenText(c.text, static_cast<uint8_t>(c.limit)).view(), c.out) << c.text << " " << c.limit;

  const std::string long_text(255, 'x');
  // The smallest cut at the largest size: 3 characters, the two dots and a tail of 249.
  EXPECT_EQ(ShortenText(long_text, 254).length(), 254u);
}

TEST(Strings, AttrString) {
  // 33 is bits 0 and 5, hence R and A; 16 is bit 4, D. 0xC0 sets only bits 6 and 7, which have no
  // letter.
  struct Case {
    int attr;
    const char* out;
  } cases[] = {{33, "R----A"}, {16, "----D-"}, {0, "------"}, {255, "RHSVDA"},
               {0xC0, "------"}, {2 | 4 | 8, "-HSV--"}};
  for (const auto& c : cases) EXPECT_EQ(AttrString(static_cast<uint8_t>(c.attr)), c.out) << c.attr;
}

TEST(Strings, BitsInsideAndOutsideTheWord) {
  EXPECT_TRUE(BitIsSet(0x8000, 15));
  EXPECT_FALSE(BitIsSet(0x8000, 14));
  EXPECT_TRUE(BitIsSet(1, 0));
  // 16 is the first number outside the word; from 32 on, an unguarded shift of a 32-bit int would
  // be undefined.
  for (const uint8_t outside : {16, 17, 31, 32, 255}) {
    EXPECT_FALSE(BitIsSet(0xFFFF, outside)) << int(outside);
    uint16_t word = 0x1234;
    SetBit(word, outside);
    EXPECT_EQ(word, 0x1234);
    ClearBit(word, outside);
    EXPECT_EQ(word, 0x1234);
  }
  uint16_t word = 0;
  SetBit(word, 15);
  SetBit(word, 0);
  EXPECT_EQ(word, 0x8001);
  // Setting a bit that is already set must leave it set, not toggle it; the clearing of bit 3
  // below checks the same for a clear bit.
  SetBit(word, 0);
  EXPECT_EQ(word, 0x8001);
  ClearBit(word, 15);
  EXPECT_EQ(word, 0x0001);
  ClearBit(word, 3);
  EXPECT_EQ(word, 0x0001);
}

TEST(Strings, HexStrAndShortHexStr) {
  // 291 is 0x123, so two digits keep only 23. Widths above 8 add zeros in front, and width 0 gives
  // an empty text even for a value that is not 0.
  struct Case {
    uint32_t value;
    int digits;
    const char* out;
  } cases[] = {
      {255, 4, "00FF"},      {291, 2, "23"},         {static_cast<uint32_t>(-1), 8, "FFFFFFFF"},
      {1, 10, "0000000001"}, {0xDEADBEEF, 0, ""},    {0xABCDEF12, 3, "F12"},
      {0, 1, "0"},           {0x12345678, 12, "000012345678"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexStr(c.value, static_cast<uint8_t>(c.digits)), c.out) << c.value;
  // The largest width just fills a Str255: 254 zeros and the F.
  EXPECT_EQ(HexStr(0xF, 255).length(), 255u);

  // Only leading zeros go: 16 keeps the one at its end, and 0 keeps a single digit.
  struct Short {
    uint32_t value;
    const char* out;
  } shorts[] = {{31, "1F"}, {16, "10"}, {static_cast<uint32_t>(-1), "FFFFFFFF"}, {0, "0"}, {1, "1"},
                {0x80000000, "80000000"}};
  for (const auto& c : shorts) EXPECT_EQ(ShortHexStr(c.value), c.out) << c.value;
}

TEST(Strings, MaskByPositionIsItsOwnInverse) {
  Str255 text("abc");
  MaskByPosition(text);
  // With length 3, 'a' is 0x61 xor 3 xor 1 = 0x63, 'b' is 0x62 xor 3 xor 2 = 0x63, and for 'c'
  // length and position cancel out. All three become 'c'.
  EXPECT_EQ(text, "ccc");
  MaskByPosition(text);
  EXPECT_EQ(text, "abc");
  Str255 empty;
  MaskByPosition(empty);
  EXPECT_EQ(empty, "");
}

TEST(Strings, MaskTextGivesTheKnownBytes) {
  EXPECT_EQ(MaskText("A", 'A'), "\xFF");
  // 'a' is 97: less the key 96, from 255 that leaves 0x9F, and xor 2 xor 1 gives 0x9C. For 'b'
  // length and position are both 2 and cancel, so 0x9E stays.
  EXPECT_EQ(MaskText("ab", 1), "\x9C\x9E");
  // 0 - 1 wraps to 255, and 255 - 255 is 0. The comparison goes through view() and a std::string
  // because a plain literal would end at the zero byte.
  EXPECT_EQ(MaskText("\0"s, 1).view(), "\0"s);  // a masked text may hold byte 0
  EXPECT_EQ(MaskText("", 'K'), "");
  EXPECT_EQ(UnmaskText("", 'K'), "");
}

TEST(Strings, UnmaskTextUndoesMaskTextForEveryByteAndKey) {
  for (const int key : {0, 1, int('K'), 127, 128, 200, 255}) {
    const auto k = static_cast<uint8_t>(key);
    // In a text of one character, length and position are both 1 and cancel, so this loop tests
    // the key step alone.
    for (int b = 0; b < 256; ++b) {
      const Str255 one(std::string(1, static_cast<char>(b)));
      EXPECT_EQ(UnmaskText(MaskText(one, k), k), one) << "byte " << b << " key " << key;
    }
    // Long texts, so the position and the length reach every byte value as well.
    for (const int start : {0, 1, 128}) {
      std::string bytes;
      // The start value shifts which byte meets which position; the mask wraps the values round
      // after 255.
      for (int i = 0; i < 255; ++i) bytes += static_cast<char>((start + i) & 0xFF);
      for (const std::size_t length : {2u, 128u, 255u}) {
        const Str255 text(std::string_view(bytes).substr(0, length));
        const Str255 masked = MaskText(text, k);
        EXPECT_EQ(masked.length(), text.length());
        EXPECT_EQ(UnmaskText(masked, k), text) << "start " << start << " length " << length << " key " << key;
      }
    }
  }
}

// Records carry a tag in their unused tail bytes, so a record that was not moved
// whole (all 71 bytes) shows up as a text with the wrong tag.
Str70 Tagged(std::string_view text, uint16_t tag) {
  // The text may be at most 68 bytes long, or the tag would overwrite its end.
  Str70 r(text);
  std::memset(r.chars + r.length, 0, Str70::kMaxLength - r.length);
  r.chars[68] = static_cast<char>(tag >> 8);
  r.chars[69] = static_cast<char>(tag & 0xFF);
  return r;
}
uint16_t TagOf(const Str70& r) {
  // The casts to unsigned keep a tag byte of 128 or more from being sign-extended into the other
  // half.
  return static_cast<uint16_t>((static_cast<uint8_t>(r.chars[68]) << 8) | static_cast<uint8_t>(r.chars[69]));
}
std::vector<std::string> Texts(const std::vector<Str70>& records) {
  std::vector<std::string> texts;
  for (const auto& r : records) texts.emplace_back(r.view());
  return texts;
}

TEST(SortTextArray, OrdersBytewiseWithoutFoldingCase) {
  std::vector<Str70> a = {Str70("apple"), Str70("abc"), Str70("Zebra"), Str70("ab"), Str70("a\x84"), Str70("az"),
                          Str70("")};
  SortTextArray(a.data(), 0, static_cast<int16_t>(a.size() - 1));
  // 'Z' (0x5A) comes before every lower-case letter, and 0x84 comes after 'z', which holds only if
  // bytes compare as unsigned.
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"", "Zebra", "ab", "abc", "apple", "az", "a\x84"}));
}

TEST(SortTextArray, SortsOnlyTheRangeAndLeavesEmptyAndSingleRangesAlone) {
  std::vector<Str70> a = {Str70("d"), Str70("c"), Str70("b"), Str70("a"), Str70("0")};
  std::vector<Str70> before = a;
  SortTextArray(a.data(), 2, 2);
  SortTextArray(a.data(), 3, 2);
  // Compares the raw records, unused bytes included; Str70 has no padding that could differ.
  EXPECT_EQ(0, std::memcmp(a.data(), before.data(), a.size() * sizeof(Str70)));
  // The neighbours would give a wrong range away: "d" before it and "0" after it would both move
  // if they were sorted too.
  SortTextArray(a.data(), 1, 3);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"d", "a", "b", "c", "0"}));
}

TEST(SortTextArray, SortedAndReversedInputs) {
  std::vector<Str70> up, down;
  for (int i = 0; i < 50; ++i) up.emplace_back(std::string(1, static_cast<char>('A' + i)));
  down.assign(up.rbegin(), up.rend());
  const auto expected = Texts(up);
  SortTextArray(up.data(), 0, 49);
  SortTextArray(down.data(), 0, 49);
  EXPECT_EQ(Texts(up), expected);
  EXPECT_EQ(Texts(down), expected);
}

TEST(SortTextArray, EqualTextsMayChangeOrderAsTheExchangeSortDoes) {
  // Worked by hand through the partitioning: the second range swaps the two B's.
  std::vector<Str70> a = {Tagged("B", 1), Tagged("A", 0), Tagged("B", 2)};
  SortTextArray(a.data(), 0, 2);
  EXPECT_EQ(Texts(a), (std::vector<std::string>{"A", "B", "B"}));
  EXPECT_EQ(TagOf(a[1]), 2);
  EXPECT_EQ(TagOf(a[2]), 1);
}

TEST(SortTextArray, MatchesAReferenceOrderingOnRandomArrays) {
  // A fixed seed, and plain remainders of the generator's output, give the same arrays on every
  // run.
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    const int size = 1 + static_cast<int>(random() % 120);
    // Few distinct bytes, so equal texts and shared beginnings are common; bytes from
    // 128 up are among them.
    const char alphabet[] = {'a', 'B', 'b', '\x7F', '\x80', '\x84', '\xFF'};
    std::vector<Str70> a;
    for (int i = 0; i < size; ++i) {
      std::string text;
      // Every tenth round draws lengths 0 to 68, which leaves the two tag bytes free; the others
      // draw 0 to 3.
      const std::size_t length = random() % (round % 10 == 0 ? 69 : 4);
      for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % sizeof alphabet];
      a.push_back(Tagged(text, static_cast<uint16_t>(i)));
    }
    std::vector<std::pair<std::string, uint16_t>> before;
    for (const auto& r : a) before.emplace_back(std::string(r.view()), TagOf(r));

    // A frame of untouched records around the range.
    const int first = size > 4 ? 1 : 0;
    // From 5 records on, the first and the last stay outside the range; smaller arrays are sorted
    // whole.
    const int last = size > 4 ? size - 2 : size - 1;
    SortTextArray(a.data(), static_cast<int16_t>(first), static_cast<int16_t>(last));

    std::vector<std::string> expected;
    for (int i = first; i <= last; ++i) expected.push_back(before[i].first);
    std::sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) {
      return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                          [](char p, char q) { return uint8_t(p) < uint8_t(q); });
    });
    std::vector<std::string> got;
    for (int i = first; i <= last; ++i) got.emplace_back(a[i].view());
    ASSERT_EQ(got, expected) << "round " << round;

    // Every record still carries its own tag: whole records moved, none lost.
    std::vector<std::pair<std::string, uint16_t>> after;
    for (const auto& r : a) after.emplace_back(std::string(r.view()), TagOf(r));
    for (int i = 0; i < size; ++i) {
      if (i < first || i > last) {
        EXPECT_EQ(after[i], before[i]);
      }
    }
    // Sorting both lists takes the order out of the comparison, so equality means the same records
    // in the same numbers. It must follow the check of the frame, which needs the original
    // positions.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after, before) << "round " << round;
  }
}

}  // namespace
}  // namespace toolbox
