// The virtual console: everything in memory, the clock advanced by waits.
#include "platform/virtual/console.h"

namespace platform {

VirtualConsole::VirtualConsole(int columns, int rows, uint8_t attr) : model_(columns, rows, attr) {}

void VirtualConsole::Write(std::string_view bytes) {
  output_.append(bytes);
  model_.Write(bytes);
}

bool VirtualConsole::Flush() {
  ++flushes_;
  return true;
}

void VirtualConsole::Window(int& left, int& top, int& right, int& bottom) {
  left = model_.left();
  top = model_.top();
  right = model_.right();
  bottom = model_.bottom();
}

void VirtualConsole::SetWindow(int left, int top, int right, int bottom) { model_.SetWindow(left, top, right, bottom); }

void VirtualConsole::SetAttribute(uint8_t attr) {
  model_.set_attr(attr);
  attributes_set_.push_back(attr);
}

uint8_t VirtualConsole::ReadKey() {
  if (keys_.empty()) return 26;  // the end of the queued input, like an empty stdin
  const auto key = static_cast<uint8_t>(keys_.front());
  keys_.pop_front();
  ++keys_read_;
  return key;
}

bool VirtualConsole::ReadLine(std::string& line, std::size_t limit) {
  line.clear();
  if (keys_.empty()) return false;
  while (!keys_.empty()) {
    const char key = keys_.front();
    keys_.pop_front();
    ++keys_read_;
    if (key == '\r' || key == '\n') break;
    if (key == 8) {
      if (!line.empty()) line.pop_back();
    } else if (key == 27) {
      line.clear();
    } else if (line.size() < limit) {
      line += key;
    }
  }
  Write(line);
  Write("\r\n");
  return true;
}

ScreenImage VirtualConsole::ReadImage() { return model_.Image(); }
void VirtualConsole::WriteImage(const ScreenImage& image) { model_.SetImage(image); }

void VirtualConsole::Wait(unsigned milliseconds) {
  tones_.push_back({'W', milliseconds});
  clock_ms_ += milliseconds;
}

}  // namespace platform
