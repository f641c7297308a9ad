// The in-memory console of the tests: the console with a cell model that nothing
// shows, a presenter that records the bytes written, a key queue, and a recorder of
// tone operations whose waits move a virtual clock. Nothing in it really waits. In the
// library platform_testing, installed for the tests of programs built on the toolbox.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/virtual/scoped_install.h"

namespace platform {

class VirtualConsole : public Console {
 public:
  struct ToneEvent {
    char kind;            // 'S' start, 'N' stop, 'W' wait
    unsigned value;       // hertz or milliseconds
    bool operator==(const ToneEvent&) const = default;
  };

  explicit VirtualConsole(int columns = 80, int rows = 25, uint8_t attr = 0x07);

  // The keys as typed: each byte a key, a special key as 0 and its code. Once the
  // queue is empty a read is the end of input (ReadKey gives 26, InputEnded is true).
  void QueueKeys(std::string_view keys);
  // From now on the input ends after the queued keys as a pipe or a file ends: a key is
  // said to wait even then, and each read gives the end.
  void EndInput();
  // Every byte written, in order.
  const std::string& output() const;
  void ClearOutput();
  const std::vector<ToneEvent>& tones() const;
  const std::vector<int>& text_modes() const;
  // Attribute changes in order, for colour checks.
  const std::vector<uint8_t>& attributes_set() const;
  uint64_t clock_ms() const;
  int flushes() const;
  int keys_read() const;

 private:
  struct Parts;
  VirtualConsole(int columns, int rows, uint8_t attr, Parts parts);
  class Recorder;
  class KeyQueue;
  class ToneRecorder;
  Recorder& recorder_;
  KeyQueue& keys_;
  ToneRecorder& tones_;
};

// A virtual console in place of the console in use for the object's life.
using ScopedVirtualConsole = ScopedInstall<VirtualConsole, &InstallConsole>;

}  // namespace platform
