// What the fuzz targets share: their own test of well-formed UTF-8, written apart from
// the product's so that the references do not lean on the code they check, the
// doubling of % in a batch file, and the bytes of an input shown readably when a
// target stops on it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace fuzz_support {

// The length of the well-formed UTF-8 character at text[i], 0 when none starts there
// (the ranges of the Unicode standard's table of well-formed byte sequences).
inline std::size_t CharacterAt(std::string_view text, std::size_t i) {
  struct Form {
    unsigned lead_lo, lead_hi, second_lo, second_hi;
    std::size_t length;
  };
  static constexpr Form kForms[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (const Form& form : kForms) {
    if (at(i) < form.lead_lo || at(i) > form.lead_hi) continue;
    if (i + form.length > text.size()) return 0;
    if (at(i + 1) < form.second_lo || at(i + 1) > form.second_hi) return 0;
    for (std::size_t k = 2; k < form.length; ++k)
      if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return form.length;
  }
  return 0;
}

// The text as it stands in a batch file: every % doubled.
inline std::string DoublePercents(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// Printable ASCII as it is, every other byte (and the backslash) as \xNN.
inline std::string Printable(std::string_view text) {
  std::string out;
  char hex[8];
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127 && b != '\\') {
      out += c;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace fuzz_support
