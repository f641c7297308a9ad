// Small routines for texts, numbers and bits: spaces and special characters removed,
// the larger and smaller of two numbers, shortening around "..", attribute letters,
// bits of a 16-bit word, hexadecimal texts, an in-place sort of short texts and a
// reversible masking with a key character. Bytes count as unsigned values 0-255.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolbox/str255.h"

namespace toolbox {

// A short text record: one length byte (0-70), then room for 70 bytes. Arrays of it
// are contiguous 71-byte records, the layout callers store and pass around.
struct Str70 {
  static constexpr std::size_t kMaxLength = 70;

  uint8_t length = 0;
  char chars[kMaxLength] = {};

  Str70() = default;
  // Cuts at 70 bytes without notice.
  Str70(std::string_view text) {  // NOLINT: implicit by design, like Str255
    length = static_cast<uint8_t>(std::min(text.size(), kMaxLength));
    std::copy_n(text.data(), length, chars);
  }
  std::string_view view() const { return std::string_view(chars, length); }
};
static_assert(sizeof(Str70) == 71, "Str70 is a 71-byte record");

// The text without any space (32).
Str255 RemoveSpaces(Str255 text);
// Removes bytes 0-31, 128-255 and ":" in place; 127 and the rest of 32-126 stay.
void StripSpecialChars(Str255& text);

int32_t MaxLong(int32_t a, int32_t b);
int32_t MinLong(int32_t a, int32_t b);

// When the text is longer than `limit` and `limit` is at least 8: its first 3
// characters, "..", and its last limit - 5, exactly `limit` in all. Otherwise the
// text unchanged.
Str255 ShortenText(Str255 text, uint8_t limit);

// "RHSVDA" for bits 0-5 of a file-attribute byte, "-" for each clear bit.
Str255 AttrString(uint8_t attr);

// Bit `bit` (0 the least significant) of a 16-bit word. A bit number of 16 or more
// lies outside the word: not set, and setting or clearing it changes nothing.
bool BitIsSet(uint16_t word, uint8_t bit);
void SetBit(uint16_t& word, uint8_t bit);
void ClearBit(uint16_t& word, uint8_t bit);

// Exactly `digits` upper-case hexadecimal digits of the value's lowest bits, most
// significant first; digits beyond the eighth are "0", 0 digits give the empty text.
Str255 HexStr(uint32_t value, uint8_t digits);
// The eight-digit HexStr without its leading zeros; 0 gives "0".
Str255 ShortHexStr(uint32_t value);

// Sorts records `first` to `last` of `array` in place, ascending bytewise (a text
// that begins another is the smaller), by a recursive exchange sort that swaps whole
// records. Not stable. Records outside the range are untouched; an empty range
// (first > last) does nothing.
void SortTextArray(Str70* array, int16_t first, int16_t last);

// Each character at position P of a text of length L becomes B xor L xor P, in place.
// Its own inverse.
void MaskByPosition(Str255& text);
// Masks with a key character; UnmaskText with the same key gives the text back. The
// result has the same length and may hold any byte value, 0 included.
Str255 MaskText(Str255 text, uint8_t key);
Str255 UnmaskText(Str255 text, uint8_t key);

}  // namespace toolbox
