// UTF-8 and UTF-16 at the seam of the wide calls.
#include "platform/utf16.h"

#include <cstdint>

#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void PutCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The three bytes that stand for a surrogate alone (ED A0..BF 80..BF), or 0.
char16_t LoneSurrogateAt(std::string_view text, std::size_t pos) {
  if (pos + 3 > text.size()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<uint8_t>(text[pos + i]); };
  if (b(0) != 0xED || b(1) < 0xA0 || b(1) > 0xBF || (b(2) & 0xC0) != 0x80) return 0;
  return static_cast<char16_t>(0xD000 | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
}

// Converts `text`; with `strict`, gives nullopt at the first byte that is not part of a
// well-formed character.
std::optional<std::u16string> Convert(std::string_view text, bool strict) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
      ++i;
    } else if (const std::size_t length = Utf8SequenceAt(text, i)) {
      PutCodePoint(out, Utf8CodePoint(text, i, length));
      i += length;
    } else if (strict) {
      return std::nullopt;
    } else if (const char16_t lone = LoneSurrogateAt(text, i)) {
      out += lone;
      i += 3;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

}  // namespace

std::u16string Utf16FromUtf8(std::string_view text) { return *Convert(text, false); }

std::optional<std::u16string> StrictUtf16FromUtf8(std::string_view text) { return Convert(text, true); }

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00), out);
      ++i;
    } else {
      AppendUtf8(unit, out);  // a lone surrogate too, as its three bytes
    }
  }
  return out;
}

}  // namespace platform
