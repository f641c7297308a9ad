// The virtual console: everything in memory, the clock advanced by waits.
#include "platform/virtual/console.h"

namespace platform {

VirtualConsole::VirtualConsole(int columns, int rows, uint8_t attr) : ModelConsole(columns, rows, attr) {}

void VirtualConsole::Write(std::string_view bytes) {
  output_.append(bytes);
  model_.Write(bytes);
}

bool VirtualConsole::Flush() {
  ++flushes_;
  return true;
}

void VirtualConsole::SetAttribute(uint8_t attr) {
  model_.set_attr(attr);
  attributes_set_.push_back(attr);
}

int VirtualConsole::NextKey() {
  if (keys_.empty()) return -1;
  // The cast through uint8_t keeps bytes of 0x80 and above positive: 0xFF comes back as 255, not
  // as the -1 that means no key is left.
  const auto key = static_cast<uint8_t>(keys_.front());
  keys_.pop_front();
  ++keys_read_;
  return key;
}

uint8_t VirtualConsole::ReadKey() {
  const int key = NextKey();
  // An empty queue reads as 26 (Ctrl-Z, the DOS end-of-file character), so the call never blocks.
  return key < 0 ? 26 : static_cast<uint8_t>(key);
}

bool VirtualConsole::ReadLine(std::string& line, std::size_t limit) {
  return EditLine(line, limit, [this] { return NextKey(); });
}

void VirtualConsole::Wait(unsigned milliseconds) {
  // The wait is only recorded and added to the counter; no real time passes.
  tones_.push_back({'W', milliseconds});
  clock_ms_ += milliseconds;
}

}  // namespace platform
