// The toolbox's string routines on any input: no fault, no text past 255 bytes, and
// what each one promises: the bytes it keeps or removes, the exact shape of a
// shortened text, six attribute letters, bits that stay put, hexadecimal digits that
// read back as the value, a sorted range holding the same records with the rest of the
// array untouched, and masking undone by unmasking.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolbox/strings.h"

namespace {

using toolbox::Str255;
using toolbox::Str70;

// Draws numbers, one text and a small array of records from the input, runs the toolbox routines
// on them and compares the results with expectations worked out here by plainer means.
// LLVMFuzzerTestOneInput takes the values from one provider in a fixed order and hands them to
// CheckNumbers, CheckTexts and CheckSort, which keep no state between runs. Their checks go
// through Expect; the first that does not hold prints its label and the text at hand, then aborts,
// which the fuzzer reports as a crash.
[[noreturn]] void Fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: \"%s\"\n", what, fuzz_support::Printable(input).c_str());
  std::abort();
}

void Expect(bool holds, const char* what, std::string_view input) {
  if (!holds) Fail(what, input);
}

// The predicate gets each byte as unsigned, so a test such as c > 127 catches high bytes even
// where char is signed.
std::string Without(std::string_view text, bool (*removed)(unsigned char)) {
  std::string kept;
  for (const char c : text)
    if (!removed(static_cast<unsigned char>(c))) kept += c;
  return kept;
}

void CheckTexts(const Str255& text, uint8_t number) {
  const std::string_view in = text.view();
  const Str255 spaceless = toolbox::RemoveSpaces(text);
  Expect(spaceless.view() == Without(in, [](unsigned char c) { return c == ' '; }), "RemoveSpaces", in);

  // StripSpecialChars edits in place, so it works on a copy; the checks below still need the
  // original text. Bytes 32 and 127 themselves are kept.
  Str255 stripped = text;
  toolbox::StripSpecialChars(stripped);
  Expect(stripped.view() == Without(in, [](unsigned char c) { return c < 32 || c > 127 || c == ':'; }),
         "StripSpecialChars", in);

  const Str255 shortened = toolbox::ShortenText(text, number);
  // The result is exactly `number` bytes: three from the start, two dots and the last number - 5.
  // With number 10 and a 20-byte text that is 3 + 2 + 5. Below 8 the text must come back whole,
  // even when it is longer than `number`.
  if (in.size() > number && number >= 8) {
    const std::string want = std::string(in.substr(0, 3)) + ".." + std::string(in.substr(in.size() - (number - 5u)));
    Expect(shortened.view() == want, "ShortenText shortened", in);
  } else {
    Expect(shortened == text, "ShortenText unchanged", in);
  }

  // The keys 0 and 255 are tried on every run, whatever `number` is.
  for (const uint8_t key : {number, static_cast<uint8_t>(0), static_cast<uint8_t>(255)}) {
    const Str255 masked = toolbox::MaskText(text, key);
    Expect(masked.length() == text.length(), "MaskText keeps the length", in);
    Expect(toolbox::UnmaskText(masked, key) == text, "UnmaskText of MaskText", in);
  }
  // MaskByPosition takes no key and is its own inverse: a second call must restore the text.
  Str255 twice = text;
  toolbox::MaskByPosition(twice);
  Expect(twice.length() == text.length(), "MaskByPosition keeps the length", in);
  toolbox::MaskByPosition(twice);
  Expect(twice == text, "MaskByPosition twice", in);
}

void CheckNumbers(uint32_t value, uint32_t other, uint8_t digits, uint16_t word, uint8_t bit) {
  const auto a = static_cast<int32_t>(value), b = static_cast<int32_t>(other);
  const std::string_view none;
  Expect(toolbox::MaxLong(a, b) == std::max(a, b) && toolbox::MinLong(a, b) == std::min(a, b), "MaxLong/MinLong", none);

  const Str255 attr = toolbox::AttrString(static_cast<uint8_t>(value));
  Expect(attr.length() == 6, "AttrString length", attr.view());
  // Only the low six bits count, lowest first: 0x21 has bits 0 and 5 set and gives "R----A".
  for (std::size_t i = 0; i < 6; ++i)
    Expect(attr.view()[i] == ((value >> i) & 1 ? "RHSVDA"[i] : '-'), "AttrString letter", attr.view());

  // `bit` can be as high as 255. From 16 up, BitIsSet must be false and the word must stay as it
  // was; testing this first also keeps the shifts below within the width of their type.
  const bool inside = bit < 16;
  Expect(toolbox::BitIsSet(word, bit) == (inside && ((word >> bit) & 1)), "BitIsSet", none);
  uint16_t set = word, cleared = word;
  toolbox::SetBit(set, bit);
  toolbox::ClearBit(cleared, bit);
  Expect(set == (inside ? static_cast<uint16_t>(word | (1u << bit)) : word), "SetBit", none);
  Expect(cleared == (inside ? static_cast<uint16_t>(word & ~(1u << bit)) : word), "ClearBit", none);

  const Str255 hex = toolbox::HexStr(value, digits);
  Expect(hex.length() == digits, "HexStr length", hex.view());
  uint64_t read = 0;
  for (const char c : hex.view()) {
    const char* at = std::strchr("0123456789ABCDEF", c);
    // strchr also finds the terminating zero of its string, so a zero byte has to be refused
    // separately.
    Expect(c != '\0' && at != nullptr, "HexStr digit", hex.view());
    // There may be up to 255 digits; cutting to 32 bits at each step leaves the value of the last
    // eight.
    read = (read << 4 | static_cast<uint64_t>(at - "0123456789ABCDEF")) & 0xFFFFFFFFull;
  }
  // With 3 digits the mask is 0xFFF, so 0x12345 must read back as 0x345; with none, both sides are
  // 0. The branch for 8 and more avoids a shift by 64 or over.
  const uint64_t mask = digits >= 8 ? 0xFFFFFFFFull : (1ull << (4 * digits)) - 1;
  Expect(read == (value & mask), "HexStr reads back", hex.view());
  const Str255 short_hex = toolbox::ShortHexStr(value);
  Expect(short_hex.length() >= 1 && short_hex.length() <= 8, "ShortHexStr length", short_hex.view());
  // A lone digit may be zero, since the value 0 still needs one.
  Expect(short_hex.length() == 1 || short_hex.view()[0] != '0', "ShortHexStr leading zero", short_hex.view());
  Expect(std::strtoull(short_hex.str().c_str(), nullptr, 16) == value, "ShortHexStr reads back", short_hex.view());
}

std::string_view Bytes(const Str70& record) { return record.view(); }

void CheckSort(FuzzedDataProvider& data) {
  std::vector<Str70> array(data.ConsumeIntegralInRange<std::size_t>(1, 40));
  for (Str70& record : array) {
    // Short texts, so that equal ones and prefixes are common.
    record = Str70(data.ConsumeRandomLengthString(8));
  }
  // The array has at least one record, so size() - 1 is a valid index, and `last` is drawn from
  // `first` upwards: the range is inclusive and never empty.
  const auto first = data.ConsumeIntegralInRange<int16_t>(0, static_cast<int16_t>(array.size() - 1));
  const auto last = data.ConsumeIntegralInRange<int16_t>(first, static_cast<int16_t>(array.size() - 1));
  const std::vector<Str70> before = array;
  toolbox::SortTextArray(array.data(), first, last);
  const auto unsigned_view = [](const Str70& r) {
    return std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(r.chars), r.length);
  };
  for (std::size_t i = 0; i < array.size(); ++i) {
    const bool in_range = static_cast<int>(i) >= first && static_cast<int>(i) <= last;
    if (!in_range) Expect(Bytes(array[i]) == Bytes(before[i]), "SortTextArray touched a record outside", Bytes(array[i]));
    // Stops one short of `last`, as each record is compared with its successor. Equal neighbours
    // pass.
    if (in_range && static_cast<int>(i) < last)
      Expect(!(unsigned_view(array[i + 1]) < unsigned_view(array[i])), "SortTextArray order", Bytes(array[i]));
  }
  // Order alone would accept {b, a, a} turned into {a, b, b}. Sorting both copies of the range and
  // comparing them shows a record lost, doubled or altered.
  std::vector<std::string> got, want;
  for (int i = first; i <= last; ++i) {
    got.emplace_back(Bytes(array[i]));
    want.emplace_back(Bytes(before[i]));
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  Expect(got == want, "SortTextArray kept the records", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // The order of these draws decides what each input byte means, so changing it gives saved inputs
  // another meaning. Once the data runs out the provider returns zeros and empty strings, so even
  // an empty input runs all the checks.
  const uint32_t value = provider.ConsumeIntegral<uint32_t>();
  const uint32_t other = provider.ConsumeIntegral<uint32_t>();
  const uint8_t number = provider.ConsumeIntegral<uint8_t>();
  const uint16_t word = provider.ConsumeIntegral<uint16_t>();
  const uint8_t bit = provider.ConsumeIntegral<uint8_t>();
  CheckNumbers(value, other, number, word, bit);
  // A text of up to 300 bytes: Str255 cuts it at 255.
  const std::string text = provider.ConsumeRandomLengthString(300);
  const Str255 cut(text);
  Expect(cut.length() == std::min<std::size_t>(text.size(), 255) && cut.view() == text.substr(0, cut.length()),
         "Str255 cut", text);
  // `number` does double duty: the digit count for HexStr above, and here the length limit and
  // masking key.
  CheckTexts(cut, number);
  CheckSort(provider);
  return 0;
}
