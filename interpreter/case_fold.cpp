#include "interpreter/case_fold.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace sonvia_cmd {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// The bytes p[0..n), n at most 8, as one little-endian word, zeros after them.
std::uint64_t LoadWord(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * kMultiplier;
  return h ^ (h >> 29);
}

std::uint64_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// Hashes `text` a word at a time, each word passed through `fold` first.
template <typename Fold>
std::uint64_t HashWords(std::string_view text, Fold fold) {
  std::uint64_t h = kMultiplier * (text.size() + 1);
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) h = Mix(h, fold(LoadWord(text.data() + i, 8)));
  if (i < text.size()) h = Mix(h, fold(LoadWord(text.data() + i, text.size() - i)));
  return Finish(h);
}

// Case keys of names that are not ASCII, made in buffers kept for the run, so that a
// look-up allocates nothing once they have grown.
std::string& KeyBuffer(int which) {
  static std::string buffers[2];
  std::string& buffer = buffers[which];
  buffer.clear();
  return buffer;
}

}  // namespace

char32_t FoldCodePoint(char32_t c) {
  const char32_t* end = case_folding::kFrom + case_folding::kCount;
  const char32_t* at = std::lower_bound(case_folding::kFrom, end, c);
  return at != end && *at == c ? case_folding::kTo[at - case_folding::kFrom] : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // A word at a time where both words are ASCII; byte by byte in a word that is not.
  for (std::size_t i = 0; i < a.size(); i += 8) {
    const std::size_t n = std::min<std::size_t>(8, a.size() - i);
    const std::uint64_t x = LoadWord(a.data() + i, n), y = LoadWord(b.data() + i, n);
    if (x == y) continue;
    if (((x | y) & kHighBits) == 0) {
      if (FoldAsciiWord(x) != FoldAsciiWord(y)) return false;
      continue;
    }
    for (std::size_t k = i; k < i + n; ++k)
      if (platform::AsciiLowerCase(a[k]) != platform::AsciiLowerCase(b[k])) return false;
  }
  return true;
}

void AppendCaseKey(std::string_view name, std::string& out) {
  if (platform::IsAscii(name) || !platform::IsWellFormedUtf8(name)) {
    for (const char c : name) out += platform::AsciiLowerCase(c);
    return;
  }
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t length = platform::Utf8SequenceAt(name, i)) {
      platform::AppendUtf8(FoldCodePoint(platform::Utf8CodePoint(name, i, length)), out);
      i += length;
    } else {
      out += platform::AsciiLowerCase(name[i++]);
    }
  }
}

std::uint64_t HashOfKey(std::string_view key) {
  return HashWords(key, [](std::uint64_t w) { return w; });
}

std::uint64_t CaseHash(std::string_view name) {
  if (platform::IsAscii(name)) return HashWords(name, FoldAsciiWord);
  std::string& key = KeyBuffer(0);
  AppendCaseKey(name, key);
  return HashOfKey(key);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Names equal without regard to ASCII case are twins under either rule, and two ASCII
  // names are twins only so.
  if (EqualsIgnoringCase(a, b)) return true;
  if (platform::IsAscii(a) && platform::IsAscii(b)) return false;
  std::string& key_a = KeyBuffer(0);
  AppendCaseKey(a, key_a);
  std::string& key_b = KeyBuffer(1);
  AppendCaseKey(b, key_b);
  return key_a == key_b;
}

}  // namespace sonvia_cmd
