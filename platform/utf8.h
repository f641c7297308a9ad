// Recognising well-formed UTF-8, so that byte-wise name conversions leave whole
// characters alone and a terminal can tell UTF-8 text from code page 437 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_scan.h"

namespace platform {

// The length (2 to 4) of a well-formed UTF-8 multi-byte character led by `lead`, 0 for
// a byte that leads none (ASCII, a continuation byte, C0 and C1, which lead only
// overlong forms, and F5 to FF, beyond U+10FFFF). The one definition of the lead
// bytes: everything below that tells them apart is derived from it.
constexpr std::size_t Utf8LengthOfLead(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The bytes that may lead a well-formed UTF-8 multi-byte character (C2 to F4): where a
// byte-wise conversion must stop and ask Utf8SequenceAt.
inline constexpr ByteSet kUtf8LeadBytes = ByteSet::Where([](uint8_t b) { return Utf8LengthOfLead(b) != 0; });

// The length (2 to 4) of the well-formed UTF-8 multi-byte character that starts at
// `text[pos]`, or 0 when none starts there (ASCII, a lone or stray byte, an overlong
// form, a surrogate, a code point above U+10FFFF, a cut sequence).
inline std::size_t Utf8SequenceAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  const std::size_t length = Utf8LengthOfLead(lead);
  if (length == 0) return 0;
  // The allowed range of the second byte: the first of three or four bytes narrows it,
  // against overlong forms, surrogates and code points above U+10FFFF.
  uint8_t lo = 0x80, hi = 0xBF;
  if (lead == 0xE0) lo = 0xA0;
  if (lead == 0xED) hi = 0x9F;
  if (lead == 0xF0) lo = 0x90;
  if (lead == 0xF4) hi = 0x8F;
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(pos + k) & 0xC0) != 0x80) return 0;
  return length;
}

// Where `text` is cut to at most `limit` bytes without ending inside a well-formed
// UTF-8 character: `limit`, or the start of the character that would be cut in two.
inline std::size_t Utf8CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  // Well-formed characters never overlap, so the nearest start decides.
  for (std::size_t back = 1; back <= 3 && back <= limit; ++back) {
    const std::size_t start = limit - back;
    if (const std::size_t length = Utf8SequenceAt(text, start)) return start + length > limit ? start : limit;
  }
  return limit;
}

// The code point of the well-formed UTF-8 character of `length` bytes (2 to 4, as
// Utf8SequenceAt gives it) at `text[pos]`.
inline char32_t Utf8CodePoint(std::string_view text, std::size_t pos, std::size_t length) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(text[pos + i])); };
  if (length == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (length == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Appends the UTF-8 form of the code point `c`; a lone surrogate gets its own three
// bytes, so that a name the system gives comes back as it was.
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// True when every byte of `text` is ASCII or part of a well-formed UTF-8 character.
inline bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
    } else if (const std::size_t n = Utf8SequenceAt(text, i)) {
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace platform
