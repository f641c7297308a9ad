// The directory-name conversion: for any name and both replacement characters the
// length is kept, every well-formed UTF-8 character stays whole where it was, exactly
// the members of DirBlankSet outside such characters become the replacement, and a
// second conversion changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tool/directory_mode.h"

namespace {

using fuzz_support::CharacterAt;

// The members of the set as the rule lists them, apart from the table the product uses.
bool Blank(unsigned char c) { return c <= 32 || c == '/' || c == '_' || c == 239 || c == 255; }

[[noreturn]] void Fail(const char* what, std::string_view name, uint8_t replacement, std::size_t at) {
  std::fprintf(stderr, "%s (replacement %u, byte %zu of a name of %zu):", what, replacement, at, name.size());
  for (const char c : name) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

void Check(std::string_view name, uint8_t replacement) {
  const std::string converted = tool::ConvertDirectoryName(name, replacement);
  if (converted.size() != name.size()) Fail("length changed", name, replacement, 0);
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t n = CharacterAt(name, i)) {
      if (converted.compare(i, n, name.substr(i, n)) != 0) Fail("UTF-8 character changed", name, replacement, i);
      i += n;
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    const auto want = Blank(c) ? replacement : c;
    if (static_cast<unsigned char>(converted[i]) != want) Fail("byte converted wrongly", name, replacement, i);
    ++i;
  }
  if (tool::ConvertDirectoryName(converted, replacement) != converted) Fail("not idempotent", name, replacement, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  Check(name, tool::DirReplacementChar(false));
  Check(name, tool::DirReplacementChar(true));
  return 0;
}
