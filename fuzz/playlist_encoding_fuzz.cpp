// A playlist's encoding and the UTF-8 and UTF-16 of names: for any bytes, read in any
// pieces, the survey answers as the whole file's own UTF-8 test does; the strict
// conversion takes exactly well-formed UTF-8 and gives it back unchanged; every UTF-16
// text comes back from its UTF-8 form unchanged; a ren line of UTF-8 names written for
// a UTF-8 script is the line itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/utf16.h"
#include "tool/convert.h"
#include "tool/script_encoding.h"

namespace {

using fuzz_support::CharacterAt;
using fuzz_support::Printable;

[[noreturn]] void Fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %s\n", what, Printable(input).c_str());
  std::abort();
}

bool WellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (const std::size_t n = CharacterAt(text, i)) {
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

bool HasHighByte(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces the rest is read in.
  const std::size_t piece = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  tool::EncodingSurvey survey;
  for (std::size_t at = 0; at < bytes.size(); at += piece) survey.Add(bytes.substr(at, piece));
  if (survey.IsUtf8WithHighBytes() != (WellFormed(bytes) && HasHighByte(bytes))) Fail("survey", bytes);
  if (survey.BeginsWithByteOrderMark() != bytes.starts_with("\xEF\xBB\xBF")) Fail("byte-order mark", bytes);

  const std::optional<std::u16string> strict = platform::StrictUtf16FromUtf8(bytes);
  if (strict.has_value() != WellFormed(bytes)) Fail("strict conversion", bytes);
  if (strict && platform::Utf8FromUtf16(*strict) != bytes) Fail("UTF-8 not given back", bytes);
  const std::u16string lenient = platform::Utf16FromUtf8(bytes);
  if (strict && lenient != *strict) Fail("lenient differs from strict", bytes);
  if (platform::Utf16FromUtf8(platform::Utf8FromUtf16(lenient)) != lenient) Fail("lenient not stable", bytes);

  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  if (platform::Utf16FromUtf8(platform::Utf8FromUtf16(units)) != units) Fail("UTF-16 not given back", bytes);

  // Both halves of the input as a title and a path line.
  const std::size_t half = bytes.size() / 2;
  tool::ConvertOptions options;
  options.force_rename = true;
  if (const std::optional<std::string> line =
          tool::RenameLine("#EXTINF:1," + std::string(bytes.substr(0, half)), bytes.substr(half), options)) {
    const tool::ScriptLine written = tool::ScriptEncoding(65001, 65001).Convert(*line);
    if (WellFormed(*line) ? written.line != *line || !written.reason.empty() : written.reason != "not UTF-8")
      Fail("UTF-8 line not written as it is", *line);
  }
  return 0;
}
