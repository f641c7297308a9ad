// The in-memory raw file calls of memory_raw_file.h. One file at a time.
#include "fuzz/memory_raw_file.h"

#include <algorithm>
#include <cstring>

#include "platform/raw_file.h"

namespace memory_raw_file {
namespace {

// The one file's whole state, shared by the setters above and the platform calls below; pos never
// passes content.size(), since Read caps each step at what is left.
struct State {
  std::string content;
  std::vector<std::size_t> read_sizes{1};
  std::size_t next_size = 0;
  std::size_t pos = 0;
  std::string written;
};

State& TheState() {
  static State state;
  return state;
}

// Read and Write ignore the handle, so the two values only tell a caller which way the file was
// opened.
constexpr platform::RawFile::Handle kReading = 3, kWriting = 4;

}  // namespace

void SetContent(std::string bytes, std::vector<std::size_t> read_sizes) {
  State& s = TheState();
  s.content = std::move(bytes);
  // An empty list becomes {1}, because Read takes next_size modulo the list's length.
  s.read_sizes = read_sizes.empty() ? std::vector<std::size_t>{1} : std::move(read_sizes);
  s.next_size = 0;
  s.pos = 0;
  s.written.clear();
}

const std::string& Written() { return TheState().written; }

}  // namespace memory_raw_file

namespace platform {

using memory_raw_file::TheState;

// Starts again at the first byte, but keeps next_size and written: only SetContent resets those.
RawFile::Handle RawFile::Open(const std::string&, OpenMode mode, uint16_t&, Sharing) {
  TheState().pos = 0;
  return mode == OpenMode::kRead || mode == OpenMode::kReadRegular || mode == OpenMode::kReadRegularHeld
             ? memory_raw_file::kReading
             : memory_raw_file::kWriting;
}

RawFile::Handle RawFile::OpenStandardInput(uint16_t&) { return memory_raw_file::kReading; }

std::ptrdiff_t RawFile::Read(Handle, char* data, std::size_t size) {
  auto& s = TheState();
  // A listed 0 counts as 1, or a read would give 0 bytes, the sign of the end, with content still
  // left.
  const std::size_t want = std::max<std::size_t>(1, s.read_sizes[s.next_size++ % s.read_sizes.size()]);
  // With sizes {3, 1}, five bytes of content and a large buffer, successive reads give 3, 1, 1,
  // then 0.
  const std::size_t n = std::min({size, want, s.content.size() - s.pos});
  std::memcpy(data, s.content.data() + s.pos, n);
  s.pos += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool RawFile::Write(Handle, const char* data, std::size_t size) {
  TheState().written.append(data, size);
  return true;
}

bool RawFile::Close(Handle) { return true; }

// Held files, their names and the interrupt guard are no part of what the fuzzer
// tries: one file, no names.
std::string RawFile::TemporaryNameBeside(const std::string& name) { return name + ".new"; }
// The read sizes go on from where they were, so a second pass may split the bytes differently.
bool RawFile::Rewind(Handle) {
  TheState().pos = 0;
  return true;
}
uint16_t RawFile::RenameHeld(Handle, const std::string&, const std::string&, Handle) { return 0; }
uint16_t RawFile::EraseHeld(Handle, const std::string&) { return 0; }
void RawFile::GuardAgainstInterrupt(Handle, const std::string&) {}
void RawFile::EndInterruptGuard() {}

}  // namespace platform
