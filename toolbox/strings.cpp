/*
 * Text, bit and number helpers that keep no state between calls. Most build a new Str255 and
 * return it, so the cut at 255 comes from that type; the strip, position mask, bit and sort
 * routines change their argument in place. MaskText and UnmaskText run the same two steps in
 * opposite order.
 */
#include "toolbox/strings.h"

#include <algorithm>

namespace toolbox {
namespace {

// Bytewise as unsigned values; a text that begins the other is the smaller.
bool TextLess(const Str70& a, const Str70& b) {
  const auto* x = reinterpret_cast<const uint8_t*>(a.chars);
  const auto* y = reinterpret_cast<const uint8_t*>(b.chars);
  return std::lexicographical_compare(x, x + a.length, y, y + b.length);
}

// Indices are held in int so that (l + r) / 2 cannot wrap for ranges high in the
// 16-bit index space.
void SortRange(Str70* a, int l, int r) {
  int i = l;
  int j = r;
  // A copy, because the swaps below may move the middle record while it is still being compared
  // against.
  const Str70 pivot = a[(l + r) / 2];
  do {
    while (TextLess(a[i], pivot)) ++i;
    while (TextLess(pivot, a[j])) --j;
    // Equality counts too: when i and j meet on one record, both must step past it, or the outer
    // loop would never end.
    if (i <= j) {
      const Str70 swap = a[i];
      a[i] = a[j];
      a[j] = swap;
      ++i;
      --j;
    }
  } while (i <= j);
  if (l < j) SortRange(a, l, j);
  if (i < r) SortRange(a, i, r);
}

}  // namespace

Str255 RemoveSpaces(Str255 text) {
  Str255 result;
  for (const char c : text.view())
    if (c != ' ') result += c;
  return result;
}

void StripSpecialChars(Str255& text) {
  Str255 kept;
  for (const char c : text.view()) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 32 && b <= 127 && b != ':') kept += c;
  }
  text = kept;
}

int32_t MaxLong(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinLong(int32_t a, int32_t b) { return a < b ? a : b; }

Str255 ShortenText(Str255 text, uint8_t limit) {
  if (text.length() <= limit || limit < 8) return text;
  const std::string_view v = text.view();
  // For limit 10 this is 3 + 2 + 5 characters. The text is longer than the limit here, so the
  // start of the tail cannot go below 0.
  return Str255(v.substr(0, 3)) + ".." + v.substr(v.size() - (limit - 5u));
}

Str255 AttrString(uint8_t attr) {
  static constexpr char kLetters[] = "RHSVDA";
  Str255 result;
  for (int bit = 0; bit < 6; ++bit) result += (attr >> bit) & 1 ? kLetters[bit] : '-';
  return result;
}

// The range test comes first because shifting by the width of int or more is undefined.
bool BitIsSet(uint16_t word, uint8_t bit) { return bit < 16 && ((word >> bit) & 1) != 0; }

void SetBit(uint16_t& word, uint8_t bit) {
  if (bit < 16) word = static_cast<uint16_t>(word | (1u << bit));
}

void ClearBit(uint16_t& word, uint8_t bit) {
  if (bit < 16) word = static_cast<uint16_t>(word & ~(1u << bit));
}

Str255 HexStr(uint32_t value, uint8_t digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Filled with zeros beforehand, so the loop can stop as soon as the value is used up.
  std::string text(digits, '0');
  for (std::size_t position = digits; position > 0 && value != 0; --position) {
    text[position - 1] = kDigits[value & 0xF];
    value >>= 4;
  }
  return Str255(text);
}

Str255 ShortHexStr(uint32_t value) {
  const Str255 digits = HexStr(value, 8);
  const std::string_view v = digits.view();
  const std::size_t first = v.find_first_not_of('0');
  return first == std::string_view::npos ? Str255("0") : Str255(v.substr(first));
}

void SortTextArray(Str70* array, int16_t first, int16_t last) {
  // SortRange reads its pivot before it compares any index, so an empty range must not reach it.
  if (first > last) return;
  SortRange(array, first, last);
}

void MaskByPosition(Str255& text) {
  const auto length = static_cast<uint8_t>(text.length());
  for (std::size_t p = 1; p <= text.length(); ++p)
    text.Set(p, static_cast<uint8_t>(text[p] ^ length ^ p));
}

Str255 MaskText(Str255 text, uint8_t key) {
  for (std::size_t p = 1; p <= text.length(); ++p)
    text.Set(p, static_cast<uint8_t>(255 - static_cast<uint8_t>(text[p] - key)));
  MaskByPosition(text);
  return text;
}

Str255 UnmaskText(Str255 text, uint8_t key) {
  // The position step was applied last in masking, so it is undone first.
  MaskByPosition(text);
  for (std::size_t p = 1; p <= text.length(); ++p)
    text.Set(p, static_cast<uint8_t>((255 - text[p]) + key));
  return text;
}

}  // namespace toolbox
