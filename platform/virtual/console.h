// The in-memory console of the tests: a cell model, the bytes written, a key queue, a
// virtual clock and a recorder of tone operations. Nothing in it really waits.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/cell_model.h"
#include "platform/console.h"

namespace platform {

class VirtualConsole : public ModelConsole {
 public:
  struct ToneEvent {
    char kind;            // 'S' start, 'N' stop, 'W' wait
    unsigned value;       // hertz or milliseconds
    bool operator==(const ToneEvent&) const = default;
  };

  explicit VirtualConsole(int columns = 80, int rows = 25, uint8_t attr = 0x07);

  void Write(std::string_view bytes) override;
  bool Flush() override;
  void SetAttribute(uint8_t attr) override;
  bool KeyAvailable() override { return !keys_.empty(); }
  // The queued keys; 26 once the queue is empty, like a keyboard at the end of input.
  uint8_t ReadKey() override;
  // The queued keys as typed: echoed and edited as EditLine says.
  bool ReadLine(std::string& line, std::size_t limit) override;
  void TextMode(int mode) override { text_modes_.push_back(mode); }
  void ToneOn(unsigned hertz) override { tones_.push_back({'S', hertz}); }
  void ToneOff() override { tones_.push_back({'N', 0}); }
  void Wait(unsigned milliseconds) override;

  // Test side.
  void QueueKeys(std::string_view keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  const std::string& output() const { return output_; }
  void ClearOutput() { output_.clear(); }
  const std::vector<ToneEvent>& tones() const { return tones_; }
  const std::vector<int>& text_modes() const { return text_modes_; }
  // Attribute changes in order, for colour checks.
  const std::vector<uint8_t>& attributes_set() const { return attributes_set_; }
  uint64_t clock_ms() const { return clock_ms_; }
  int flushes() const { return flushes_; }
  int keys_read() const { return keys_read_; }

 private:
  int NextKey();

  std::string output_;
  std::deque<char> keys_;
  std::vector<ToneEvent> tones_;
  std::vector<int> text_modes_;
  std::vector<uint8_t> attributes_set_;
  uint64_t clock_ms_ = 0;
  int flushes_ = 0;
  int keys_read_ = 0;
};

}  // namespace platform
