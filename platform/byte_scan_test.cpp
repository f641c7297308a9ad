/*
 * Checks the byte-set scans and the ASCII helpers against plain byte-by-byte answers. The ByteSet
 * tests pin down how a set splits into runs, including one that wraps from 255 to 0. The constexpr
 * sets then go as template arguments into CheckEveryByteEverywhere, which puts each byte value at
 * each offset of several buffer lengths and compares the scan forms with ReferenceFind and
 * ByteSet::Contains. The remaining tests cover nibble tables, line ends, short copies, comparison
 * and folding.
 */
#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"

namespace platform {
namespace {

TEST(ByteSet, HoldsWhatItWasMadeOf) {
  constexpr ByteSet kSet{{0, 3}, {'a', 'a'}, {250, 255}};
  EXPECT_EQ(kSet.Count(), 4u + 1u + 6u);
  for (unsigned b = 0; b < 256; ++b)
    EXPECT_EQ(kSet.Contains(static_cast<uint8_t>(b)), b <= 3 || b == 'a' || b >= 250) << b;
  constexpr ByteSet kSame = ByteSet::Where([](uint8_t b) { return b <= 3 || b == 'a' || b >= 250; });
  EXPECT_EQ(kSet, kSame);
  // The extra parentheses keep the commas inside the braces from being taken as separators of the
  // macro's arguments.
  EXPECT_EQ((ByteSet{{0, 3}} | ByteSet{{'a', 'a'}} | ByteSet{{250, 255}}), kSet);
  EXPECT_EQ(ByteSet().Count(), 0u);
  EXPECT_EQ((ByteSet{{0, 255}}.Count()), 256u);
}

TEST(ByteSet, RunsAreTheStretchesOfConsecutiveMembers) {
  // Neither 0 nor 255 is a member, so no run wraps and the runs come in ascending order; a lone
  // byte such as 34 has first equal to last.
  constexpr ByteSet kSet{{2, 31}, {34, 34}, {37, 39}, {160, 160}, {194, 254}};
  constexpr std::size_t kCount = RunCount(kSet);
  ASSERT_EQ(kCount, 5u);
  const auto runs = RunsOf<kCount>(kSet);
  const std::vector<std::pair<int, int>> expected = {{2, 31}, {34, 34}, {37, 39}, {160, 160}, {194, 254}};
  for (std::size_t i = 0; i < kCount; ++i) {
    EXPECT_EQ(runs[i].first, expected[i].first) << i;
    EXPECT_EQ(runs[i].last, expected[i].second) << i;
  }
  EXPECT_EQ(RunCount(ByteSet()), 0u);
  EXPECT_EQ(RunCount(ByteSet{{0, 255}}), 1u);
}

// A run whose first is greater than its last goes up through 255 and on from 0: {128, 31} is 128
// to 255 and 0 to 31, and it comes ahead of {34, 34}. With only one of 0 and 255 in the set
// nothing wraps. With only 'x' (120) left out, the single run goes from 121 around to 119.
TEST(ByteSet, TheRunsAtBothEndsAreOneRunWrappingAround) {
  struct Case {
    const char* name;
    ByteSet set;
    std::vector<std::pair<int, int>> runs;
  };
  const std::vector<Case> cases = {
      {"ControlsAndAllHighBytes", ByteSet{{0, 31}, {34, 34}, {128, 255}}, {{128, 31}, {34, 34}}},
      {"ZeroAndTwoFiftyFiveAlone", ByteSet{{0, 0}, {127, 128}, {255, 255}}, {{255, 0}, {127, 128}}},
      {"OnlyTheLowEnd", ByteSet{{0, 5}, {9, 9}}, {{0, 5}, {9, 9}}},
      {"OnlyTheHighEnd", ByteSet{{9, 9}, {250, 255}}, {{9, 9}, {250, 255}}},
      {"AllButOne", ByteSet::Where([](uint8_t b) { return b != 'x'; }), {{'x' + 1, 'x' - 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunCount(c.set), c.runs.size());
    std::vector<std::pair<int, int>> runs;
    // RunsOf needs its count at compile time, so the two counts that occur, 1 and 2, are spelled
    // out; a case with three runs needs another branch.
    if (c.runs.size() == 1) {
      for (const ByteRun& run : RunsOf<1>(c.set)) runs.emplace_back(run.first, run.last);
    } else {
      for (const ByteRun& run : RunsOf<2>(c.set)) runs.emplace_back(run.first, run.last);
    }
    EXPECT_EQ(runs, c.runs);
  }
}

// Sets of every shape the vector test treats apart: empty, full, single bytes at the
// ends and at the sign boundary, runs touching 0 or 255, runs in the middle, the line
// ends, and one with more runs than the vector test takes.
constexpr ByteSet kEmpty;
constexpr ByteSet kFull{{0, 255}};
constexpr ByteSet kEnds{{0, 0}, {127, 128}, {255, 255}};
constexpr ByteSet kLow{{0, 32}};
constexpr ByteSet kHigh{{0xC2, 0xFF}};
constexpr ByteSet kMiddle{{'%', '\''}, {'*', '*'}, {0x80, 0xBF}};
constexpr ByteSet kNameLike{{0, 31}, {34, 34}, {39, 39}, {42, 42}, {44, 44}, {47, 47}, {63, 63}, {92, 92}, {160, 160}};
// Runs wrapping around from 255 to 0: all the high bytes with the controls (the one
// signed compare), and a wrap that begins elsewhere.
constexpr ByteSet kControlsAndHigh{{0, 31}, {34, 34}, {128, 255}};
constexpr ByteSet kWrapping{{0, 5}, {'a', 'a'}, {250, 255}};
// 86 members, of which only 255 and 0 are neighbours and join: 85 runs. The assertion below keeps
// the set above the limit should kMaxVectorRuns grow.
constexpr ByteSet kEveryThird = ByteSet::Where([](uint8_t b) { return b % 3 == 0; });
static_assert(RunCount(kEveryThird) > kMaxVectorRuns);

// A byte outside `set` to fill the buffer with (none for the full set).
char Filler(const ByteSet& set) {
  // The search starts at 'a' and wraps modulo 256 through all byte values; for kWrapping, which
  // holds 'a', it gives 'b'. With a filler outside the set, only the bytes placed on purpose can
  // be members.
  for (unsigned b = 'a'; b < 'a' + 256; ++b)
    if (!set.Contains(static_cast<uint8_t>(b % 256))) return static_cast<char>(b % 256);
  return 'a';
}

std::size_t ReferenceFind(const ByteSet& set, const std::string& text) {
  // Where char is signed, a byte such as 0xC2 would be negative without the cast. With no member
  // the result is text.size().
  std::size_t i = 0;
  while (i < text.size() && !set.Contains(static_cast<uint8_t>(text[i]))) ++i;
  return i;
}

// Every byte value at every offset of buffers shorter than, as long as and longer than
// one and two sixteen-byte steps, with a second member later on: the build's form, the
// plain form and, where it is built, the fast form give the first member and copy up
// to it.
template <const ByteSet& kSet>
void CheckEveryByteEverywhere() {
  const char filler = Filler(kSet);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 18; ++n) lengths.push_back(n);
  for (const std::size_t n : {31, 32, 33, 40}) lengths.push_back(n);
  for (unsigned b = 0; b < 256; ++b) {
    for (const std::size_t n : lengths) {
      // `at` also takes the value n, where nothing is placed and the buffer stays all filler: the
      // miss case.
      for (std::size_t at = 0; at <= n; ++at) {
        std::string text(n, filler);
        if (at < n) text[at] = static_cast<char>(b);
        // The second copy of the byte catches a scan that returns a later member. For n 18 and at
        // 15 the two lie at 15 and 17, in different sixteen-byte steps.
        if (n >= 2 && at + 2 < n) text[n - 1] = static_cast<char>(b);
        const std::size_t expected = ReferenceFind(kSet, text);
        // Called only on failure, as gtest evaluates what is streamed into an assertion only then;
        // made up front it would cost a string for each buffer.
        const auto where = [&] { return "set of " + std::to_string(kSet.Count()) + ", byte " + std::to_string(b) +
                                        ", n " + std::to_string(n) + ", at " + std::to_string(at); };
        ASSERT_EQ(FindFirst<kSet>(text.data(), n), expected) << where();
        ASSERT_EQ(FindFirstPlain(kSet, text.data(), n), expected) << where();
        std::vector<std::size_t> members, members_plain, expected_members;
        for (std::size_t i = 0; i < n; ++i)
          if (kSet.Contains(static_cast<uint8_t>(text[i]))) expected_members.push_back(i);
        ForEachMember<kSet>(text.data(), n, [&](std::size_t i) { members.push_back(i); });
        ForEachMemberPlain(kSet, text.data(), n, [&](std::size_t i) { members_plain.push_back(i); });
        ASSERT_EQ(members, expected_members) << where();
        ASSERT_EQ(members_plain, expected_members) << where();
        // CopyUntil may read and overwrite kScanSlack bytes past the end.
        std::string in = text + std::string(kScanSlack, '\x7f');
        std::string out(n + kScanSlack, '#'), out_plain = out;
        ASSERT_EQ(CopyUntil<kSet>(out.data(), in.data(), n), expected) << where();
        ASSERT_EQ(CopyUntilPlain(kSet, out_plain.data(), in.data(), n), expected) << where();
        ASSERT_EQ(out.substr(0, expected), text.substr(0, expected)) << where();
        ASSERT_EQ(out_plain.substr(0, expected), text.substr(0, expected)) << where();
#ifdef SONVIA_BYTE_SCAN_SSE2
        ASSERT_EQ(FindFirstFast<kSet>(text.data(), n), expected) << where();
        std::vector<std::size_t> members_fast;
        ForEachMemberFast<kSet>(text.data(), n, [&](std::size_t i) { members_fast.push_back(i); });
        ASSERT_EQ(members_fast, expected_members) << where();
        std::string out_fast(n + kScanSlack, '#');
        ASSERT_EQ(CopyUntilFast<kSet>(out_fast.data(), in.data(), n), expected) << where();
        ASSERT_EQ(out_fast.substr(0, expected), text.substr(0, expected)) << where();
        // `if constexpr` drops this block for a set whose tables do not fit, so the nibble forms
        // are not instantiated for it. NibbleFormRuns() is asked by a plain `if`; where it says
        // no, those forms go unchecked here.
        if constexpr (kNibbleTablesOf<kSet>.fits) {
          if (NibbleFormRuns()) {
            ASSERT_EQ((FindFirstFast<kSet, true>(text.data(), n)), expected) << where();
            std::vector<std::size_t> members_nibbles;
            ForEachMemberFast<kSet, true>(text.data(), n, [&](std::size_t i) { members_nibbles.push_back(i); });
            ASSERT_EQ(members_nibbles, expected_members) << where();
            std::string out_nibbles(n + kScanSlack, '#');
            ASSERT_EQ((CopyUntilFast<kSet, true>(out_nibbles.data(), in.data(), n)), expected) << where();
            ASSERT_EQ(out_nibbles.substr(0, expected), text.substr(0, expected)) << where();
          }
        }
#endif
      }
    }
  }
}

// The helper takes each set as a reference template argument, so it must be an object with static
// storage, as those at namespace scope are. A failed ASSERT leaves only the helper; the next set
// is still checked.
TEST(ByteScan, EveryByteAtEveryOffsetForEveryShapeOfSet) {
  CheckEveryByteEverywhere<kEmpty>();
  CheckEveryByteEverywhere<kFull>();
  CheckEveryByteEverywhere<kEnds>();
  CheckEveryByteEverywhere<kLow>();
  CheckEveryByteEverywhere<kHigh>();
  CheckEveryByteEverywhere<kMiddle>();
  CheckEveryByteEverywhere<kNameLike>();
  CheckEveryByteEverywhere<kControlsAndHigh>();
  CheckEveryByteEverywhere<kWrapping>();
  CheckEveryByteEverywhere<kEveryThird>();
  CheckEveryByteEverywhere<kLineEndBytes>();
}

// The nibble form's tables hold a set exactly where its high halves come in at most
// eight patterns of low halves, and say so otherwise.
TEST(ByteScan, NibbleTablesHoldEverySetThatFits) {
  // A pattern is the group of low halves that go with one high half. The diagonal 0x00, 0x11 and
  // so on to 0xFF has sixteen different ones.
  constexpr ByteSet kDiagonal = ByteSet::Where([](uint8_t b) { return (b >> 4) == (b & 0x0F); });
  // The diagonal from 0x00 to 0x77 has eight patterns; the empty one of the high halves 8 to 15
  // does not count. Adding 0x88 below makes the ninth.
  constexpr ByteSet kEightPatterns = ByteSet::Where([](uint8_t b) { return (b >> 4) < 8 && (b & 0x0F) == (b >> 4); });
  constexpr ByteSet kNinePatterns = kEightPatterns | ByteSet{{0x88, 0x88}};
  struct Case {
    const char* name;
    ByteSet set;
    bool fits;
  };
  // EveryThird fits despite its many runs: 16 modulo 3 is 1, so a pattern depends only on the high
  // half modulo 3, which leaves three of them.
  const std::vector<Case> cases = {
      {"Empty", kEmpty, true},
      {"Full", kFull, true},
      {"Ends", kEnds, true},
      {"Low", kLow, true},
      {"High", kHigh, true},
      {"Middle", kMiddle, true},
      {"NameLike", kNameLike, true},
      {"ControlsAndHigh", kControlsAndHigh, true},
      {"Wrapping", kWrapping, true},
      {"EveryThird", kEveryThird, true},
      {"LineEnds", kLineEndBytes, true},
      {"EightPatterns", kEightPatterns, true},
      {"NinePatterns", kNinePatterns, false},
      {"SixteenPatterns", kDiagonal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NibbleTables tables = MakeNibbleTables(c.set);
    ASSERT_EQ(tables.fits, c.fits);
    if (!tables.fits) continue;
    for (unsigned b = 0; b < 256; ++b)
      ASSERT_EQ(tables.Contains(static_cast<uint8_t>(b)), c.set.Contains(static_cast<uint8_t>(b))) << "byte " << b;
    EXPECT_TRUE(NibbleTablesHold(tables, c.set));
  }
}

TEST(ByteScan, FindLineEndFindsTheFirstCrOrLf) {
  const std::string long_line = std::string(100, 'x') + "\r\n";
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::size_t>>{
           {"", 0}, {"abc", 3}, {"\n", 0}, {"ab\rc\n", 2}, {std::string(33, 'y') + "\n", 33}, {long_line, 100}})
    EXPECT_EQ(FindLineEnd(text.data(), text.size()), expected) << text.size();
}

TEST(ByteScan, CopyShortCopiesExactlyNBytes) {
  std::string in(300, '\0');
  // Neighbouring bytes differ by 7 modulo 256 and values repeat only after 256 places, so a copy
  // taken from a slightly wrong offset shows.
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<char>(i * 7 + 1);
  for (std::size_t n = 0; n <= in.size(); ++n) {
    // One byte longer than the input, so that a '#' is left behind the copy to check even when n
    // is 300.
    std::string out(in.size() + 1, '#');
    CopyShort(out.data(), in.data(), n);
    ASSERT_EQ(out.substr(0, n), in.substr(0, n)) << n;
    ASSERT_EQ(out.substr(n), std::string(out.size() - n, '#')) << n;
  }
}

TEST(ByteScan, SameBytesFindsADifferenceInAnyPlace) {
  const std::string a(40, 'k');
  for (std::size_t n = 0; n <= a.size(); ++n) {
    std::string b = a;
    ASSERT_TRUE(SameBytes(a.data(), b.data(), n)) << n;
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = 'K';
      ASSERT_FALSE(SameBytes(a.data(), b.data(), n)) << n << " differs at " << i;
      b[i] = 'k';
    }
    // A difference past the end does not count.
    if (n < b.size()) b[n] = 'x';
    ASSERT_TRUE(SameBytes(a.data(), b.data(), n)) << n;
  }
}

// Every byte value in every place within and across sixteen-byte steps, among ASCII.
TEST(AsciiText, IsAsciiExactlyWithoutAByteAbove127) {
  for (unsigned b = 0; b < 256; ++b)
    for (std::size_t at = 0; at < 34; ++at)
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20}}) {
        // Lengths run from 1 to 54, with the tested byte last when `after` is 0. The rest is
        // ASCII, so that byte alone decides.
        const std::string text = std::string(at, 'a') + static_cast<char>(b) + std::string(after, 'z');
        ASSERT_EQ(IsAscii(text), b < 0x80) << "byte " << b << " at " << at << " of " << text.size();
      }
  EXPECT_TRUE(IsAscii(""));
}

// The word and sixteen-byte folds against AsciiLowerCase, every byte value in every
// place, among neighbours of both cases.
TEST(AsciiFold, WordsFoldEveryByteAsAsciiLowerCase) {
  std::array<char, 16> block;
  for (std::size_t at = 0; at < block.size(); ++at) {
    for (unsigned b = 0; b < 256; ++b) {
      // '@' and '[' are the bytes just outside 'A' to 'Z': an upper-case test one too wide would
      // turn them into '`' and '{'.
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>("aZ@[`{Qz"[i % 8]);
      block[at] = static_cast<char>(b);
      std::array<char, 16> expected;
      for (std::size_t i = 0; i < block.size(); ++i) expected[i] = AsciiLowerCase(block[i]);
      const WordPair folded = AsciiLowerCase16(block.data());
      std::array<char, 16> got;
      std::memcpy(got.data(), &folded.first, 8);
      std::memcpy(got.data() + 8, &folded.second, 8);
      ASSERT_EQ(got, expected) << "byte " << b << " at " << at;
      uint64_t word;
      // at / 8 * 8 is the start of the word that holds the tested byte: 8 when at is 11. Going
      // through memcpy and memcmp compares bytes in memory order, whatever the machine's byte
      // order.
      std::memcpy(&word, block.data() + at / 8 * 8, 8);
      word = AsciiLowerCaseWord(word);
      ASSERT_EQ(std::memcmp(&word, expected.data() + at / 8 * 8, 8), 0) << "byte " << b << " at " << at;
    }
  }
}

}  // namespace
}  // namespace platform
