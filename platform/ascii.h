// Letter case of ASCII only, for names the system compares without regard to case
// (environment variables, file names as the interpreters find them). Bytes outside
// A-Z and a-z compare as they are.
#pragma once

#include <string_view>

namespace platform {

constexpr bool IsAsciiLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr char AsciiLowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLowerCase(a[i]) != AsciiLowerCase(b[i])) return false;
  return true;
}

}  // namespace platform
