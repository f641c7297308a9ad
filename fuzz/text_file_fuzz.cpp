// The text file against a plain line splitter. The input is the file's bytes; its last
// bytes also seed the choices: how many bytes each read of the (in-memory) file gives,
// and a series of line reads with their limits and end tests. A line ends at CR, LF or
// CR LF; a read keeps the first `limit` bytes of the line and skips the rest; at the
// end it gives the empty text; AtEnd is true when no byte is left or the next one is
// 26, AtEndOfBytes only when no byte is left. Then the same bytes are written back as
// lines, WriteLine and PrepareLine/CommitLine mixed, across the write buffer's flushes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/memory_raw_file.h"
#include "platform/errors.h"
#include "platform/text_file.h"

namespace {

using fuzz_support::Printable;

// The choices, from a seed: splitmix64.
class Choices {
 public:
  explicit Choices(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  uint64_t state_;
};

// How much one read of the file gives: mostly a few bytes, so that lines and CR LF
// pairs straddle refills, sometimes a whole buffer.
std::size_t ReadSize(Choices& c) {
  switch (c.Below(4)) {
    case 0: return 1 + c.Below(4);
    case 1: return 1 + c.Below(32);
    case 2: return 1 + c.Below(600);
    default: return 1 << 16;
  }
}

// The limits the scan uses, and others.
std::size_t Limit(Choices& c) {
  static constexpr std::size_t kLimits[] = {255, 256, 258, 9, 0, 1};
  return c.Below(3) == 0 ? c.Below(400) : kLimits[c.Below(std::size(kLimits))];
}

// The plain splitter.
struct Reference {
  std::string_view bytes;
  std::size_t pos = 0;

  std::string ReadLine(std::size_t limit) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string line(bytes.substr(pos, std::min(end - pos, limit)));
    pos = end;
    if (pos < bytes.size()) {
      const bool cr = bytes[pos] == '\r';
      ++pos;
      if (cr && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return line;
  }
  bool AtEndOfBytes() const { return pos == bytes.size(); }
  bool AtEnd() const { return AtEndOfBytes() || bytes[pos] == 26; }
};

[[noreturn]] void Fail(const char* what, std::size_t step, std::string_view got, std::string_view want) {
  std::fprintf(stderr, "%s differs at step %zu\n  got:  \"%s\"\n  want: \"%s\"\n", what, step,
               Printable(got).c_str(), Printable(want).c_str());
  std::abort();
}

void CheckNoError(std::size_t step) {
  if (const uint16_t code = platform::TakeIoError()) Fail("I/O error", step, std::to_string(code), "0");
}

void CheckReading(const std::string& bytes, Choices& c) {
  std::vector<std::size_t> sizes(1 + c.Below(6));
  for (std::size_t& size : sizes) size = ReadSize(c);
  memory_raw_file::SetContent(bytes, sizes);
  platform::TextFile file;
  file.Assign("in-memory");
  file.Reset();
  CheckNoError(0);
  Reference ref{bytes};
  std::string reused;
  // Every line, then a few reads past the end.
  for (std::size_t step = 1, past_end = 0; past_end < 3; ++step) {
    if (ref.AtEndOfBytes()) ++past_end;
    switch (c.Below(5)) {
      case 0:
        if (file.AtEnd() != ref.AtEnd()) Fail("AtEnd", step, file.AtEnd() ? "true" : "false", "");
        break;
      case 1:
        if (file.AtEndOfBytes() != ref.AtEndOfBytes()) Fail("AtEndOfBytes", step, "", "");
        break;
      case 2: {
        const std::size_t limit = Limit(c);
        file.ReadLine(reused, limit);
        const std::string want = ref.ReadLine(limit);
        if (reused != want) Fail("ReadLine into a string", step, reused, want);
        break;
      }
      case 3: {
        const std::size_t limit = Limit(c);
        const std::string got = file.ReadLine(limit);
        const std::string want = ref.ReadLine(limit);
        if (got != want) Fail("ReadLine", step, got, want);
        break;
      }
      default: {
        const std::size_t limit = Limit(c);
        const std::string got(file.ReadLineView(limit));
        const std::string want = ref.ReadLine(limit);
        if (got != want) Fail("ReadLineView", step, got, want);
        break;
      }
    }
    CheckNoError(step);
  }
  file.Close();
  CheckNoError(0);
}

void CheckWriting(const std::string& bytes, Choices& c) {
  memory_raw_file::SetContent("", {1});
  platform::TextFile file;
  file.Assign("in-memory");
  file.Rewrite();
  CheckNoError(0);
  // Now and then enough lines to fill the buffer a few times over.
  const std::size_t total = c.Below(8) == 0 ? 70000 + c.Below(140000) : bytes.size();
  std::string want;
  for (std::size_t written = 0, step = 1; written < total || step == 1; ++step) {
    const std::size_t at = bytes.empty() ? 0 : c.Below(bytes.size());
    const std::string_view line = std::string_view(bytes).substr(at, c.Below(bytes.size() + 1));
    if (c.Below(2) == 0) {
      file.WriteLine(line);
    } else {
      // Room of any size at least the line's: in the buffer where it fits, else apart.
      const std::size_t room = line.size() + (c.Below(4) == 0 ? c.Below(70000) : c.Below(8));
      char* out = file.PrepareLine(room);
      std::copy(line.begin(), line.end(), out);
      file.CommitLine(line.size());
    }
    CheckNoError(step);
    want.append(line);
    want.append("\r\n");
    written += line.size() + 2;
  }
  file.Close();
  CheckNoError(0);
  if (memory_raw_file::Written() != want) Fail("written bytes", 0, memory_raw_file::Written(), want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Choices choices(provider.ConsumeIntegral<uint32_t>());
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  CheckReading(bytes, choices);
  CheckWriting(bytes, choices);
  return 0;
}
