// Letter case as the file systems that ignore it see it. exFAT, FAT long names and NTFS
// take two names for one when they are equal under Unicode's simple case folding, so
// the twin check folds a well-formed UTF-8 name that way; a name that is not UTF-8 is
// bytes of some code page, of which only the ASCII letters can be told. The Unicode rule
// is one table (case_folding_table.h, made from the Unicode data); the ASCII rule is the
// platform's (platform/ascii.h, by which it finds names and variables), and the
// word-at-a-time form of it is derived from that. The tests check that the table's rows
// below U+0080 are that rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/case_folding_table.h"
#include "platform/ascii.h"

namespace sonvia_cmd {

// The code point `c` folds to (itself when it does not fold).
char32_t FoldCodePoint(char32_t c);

namespace case_fold_detail {

constexpr std::array<char, 128> AsciiFoldTable() {
  std::array<char, 128> table{};
  for (unsigned c = 0; c < 128; ++c) table[c] = platform::AsciiLowerCase(static_cast<char>(c));
  return table;
}

// The ASCII rows as one run of bytes [first, last] moved by `delta`: the form a word of
// eight bytes can be folded in at once. Checked below against the rows themselves.
struct AsciiRun {
  unsigned first = 0, last = 0, delta = 0;
};
constexpr AsciiRun AsciiRunOf(const std::array<char, 128>& table) {
  AsciiRun run{128, 0, 0};
  for (unsigned c = 0; c < 128; ++c) {
    if (static_cast<unsigned char>(table[c]) == c) continue;
    if (run.first == 128) run = {c, c, static_cast<unsigned>(table[c]) - c};
    run.last = c;
  }
  return run;
}
constexpr bool IsOneRun(const std::array<char, 128>& table, AsciiRun run) {
  for (unsigned c = 0; c < 128; ++c) {
    const unsigned folded = c >= run.first && c <= run.last ? c + run.delta : c;
    if (static_cast<unsigned char>(table[c]) != folded) return false;
  }
  return run.first < run.last && run.last + run.delta < 128;
}

}  // namespace case_fold_detail

// The fold of each ASCII byte: platform::AsciiLowerCase, as a table the word form is
// derived from.
inline constexpr std::array<char, 128> kAsciiFold = case_fold_detail::AsciiFoldTable();
inline constexpr case_fold_detail::AsciiRun kAsciiFoldRun = case_fold_detail::AsciiRunOf(kAsciiFold);
static_assert(case_fold_detail::IsOneRun(kAsciiFold, kAsciiFoldRun),
              "the ASCII fold is no longer one run of letters: FoldAsciiWord needs another form");

// Eight bytes, all below 0x80, each folded as platform::AsciiLowerCase folds it.
inline std::uint64_t FoldAsciiWord(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // The high bit of each byte: set from `first` on, and from past `last` on.
  const std::uint64_t from_first = w + kOnes * (0x80 - kAsciiFoldRun.first);
  const std::uint64_t past_last = w + kOnes * (0x80 - kAsciiFoldRun.last - 1);
  const std::uint64_t in_run = from_first & ~past_last & kHigh;
  return w + (in_run >> 7) * kAsciiFoldRun.delta;
}

// platform::EqualsIgnoringAsciiCase a word at a time: ASCII letters compared without
// regard to case, every other byte as it is.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Appends the case key of `name` to `out`: a well-formed UTF-8 name with every
// character folded (and written again as UTF-8), any other name with its ASCII bytes
// folded. Two names are twins exactly when their keys are equal.
void AppendCaseKey(std::string_view name, std::string& out);

// The hash of the case key of `name`, computed without writing the key out when the
// name is ASCII: names equal by EqualsIgnoringCase, and twins, hash alike.
std::uint64_t CaseHash(std::string_view name);

// The hash CaseHash gives a name whose case key is `key`.
std::uint64_t HashOfKey(std::string_view key);

// True when `a` and `b` are twins: equal case keys.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace sonvia_cmd
