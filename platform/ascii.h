// Letter case of ASCII only, for names the system compares without regard to case
// (environment variables, file names as the interpreters find them). Bytes outside
// A-Z and a-z compare as they are.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"

namespace platform {

constexpr bool IsAsciiLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr char AsciiLowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLowerCase(a[i]) != AsciiLowerCase(b[i])) return false;
  return true;
}

// The bytes beyond ASCII.
inline constexpr ByteSet kBeyondAscii{{0x80, 0xFF}};

// True when every byte of `text` is ASCII.
inline bool IsAscii(std::string_view text) {
  return FindFirst<kBeyondAscii>(text.data(), text.size()) == text.size();
}

namespace ascii_detail {
constexpr uint64_t EveryByte(uint8_t b) { return uint64_t{0x0101010101010101} * b; }
}  // namespace ascii_detail

// AsciiLowerCase of eight bytes at once: 0x20 goes into a byte whose top bit is clear
// and whose low seven bits are at least 'A' (the first sum carries into its top bit)
// but not above 'Z' (the second does not).
constexpr uint64_t AsciiLowerCaseWord(uint64_t w) {
  using ascii_detail::EveryByte;
  const uint64_t low = w & EveryByte(0x7F);
  const uint64_t upper = ((low + EveryByte(0x80 - 'A')) ^ (low + EveryByte(0x80 - 'Z' - 1))) & ~w & EveryByte(0x80);
  return w | (upper >> 2);
}

// AsciiLowerCase of the sixteen bytes at `p`, as the two words they make.
struct WordPair {
  uint64_t first, second;
};
inline WordPair AsciiLowerCase16(const char* p) {
#ifdef SONVIA_BYTE_SCAN_SSE2
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // 'A'..'Z' moved to the bottom of the signed range, where one compare finds them.
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 'Z' - 'A' + 1)));
  const __m128i folded = _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
  return {static_cast<uint64_t>(_mm_cvtsi128_si64(folded)),
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(folded, folded)))};
#else
  uint64_t first, second;
  std::memcpy(&first, p, sizeof first);
  std::memcpy(&second, p + 8, sizeof second);
  return {AsciiLowerCaseWord(first), AsciiLowerCaseWord(second)};
#endif
}

}  // namespace platform
