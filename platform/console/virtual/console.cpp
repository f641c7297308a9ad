// The virtual console: everything in memory, the clock moved on by the waits.
#include "platform/console/virtual/console.h"

#include <memory>

#include "platform/console/backend.h"

namespace platform {

// Shows nothing; keeps what the program wrote and asked.
class VirtualConsole::Recorder : public Presenter {
 public:
  void Wrote(std::string_view bytes) override { output.append(bytes); }
  bool Present(CellModel&) override {
    // Counts every call, whether or not the model changed since the last one.
    ++flushes;
    return true;
  }
  bool Release(CellModel&) override { return true; }
  void AttributeSet(uint8_t attr) override { attributes_set.push_back(attr); }
  void TextModeAsked(int mode) override { text_modes.push_back(mode); }

  std::string output;
  std::vector<uint8_t> attributes_set;
  std::vector<int> text_modes;
  int flushes = 0;
};

// Holds single bytes, so a special key is two entries, 0 and its code, and takes two reads.
class VirtualConsole::KeyQueue : public KeySource {
 public:
  // After EndInput this is true even with nothing queued, so a program that polls before reading
  // goes on to ReadKey and gets its -1 instead of polling for ever.
  bool KeyAvailable() override { return !keys.empty() || ends_as_stream; }
  int ReadKey() override {
    // An empty queue gives -1 at once, ended or not; this read never blocks and is not counted in
    // `keys_read`.
    if (keys.empty()) return -1;
    // Through uint8_t, so that byte 255 is read as 255 and not as -1, which means no key, where
    // char is signed.
    const auto key = static_cast<uint8_t>(keys.front());
    keys.pop_front();
    ++keys_read;
    return key;
  }
  bool EditsLines() const override { return true; }

  std::deque<char> keys;
  bool ends_as_stream = false;
  int keys_read = 0;
};

class VirtualConsole::ToneRecorder : public ToneSink {
 public:
  void ToneOn(unsigned hertz) override { tones.push_back({'S', hertz}); }
  void ToneOff() override { tones.push_back({'N', 0}); }
  // Returns at once and only moves the clock: waits of 100 and 50 leave it at 150, with two 'W'
  // events in order among the tones.
  void Wait(unsigned milliseconds) override {
    tones.push_back({'W', milliseconds});
    clock_ms += milliseconds;
  }

  std::vector<ToneEvent> tones;
  uint64_t clock_ms = 0;
};

// Each part twice: the owner to hand over and a plain pointer to keep. Members are initialised in
// declaration order, so the owners must stand above the pointers taken from them.
struct VirtualConsole::Parts {
  std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();
  std::unique_ptr<KeyQueue> keys = std::make_unique<KeyQueue>();
  std::unique_ptr<ToneRecorder> tones = std::make_unique<ToneRecorder>();
  Recorder* recorder_seen = recorder.get();
  KeyQueue* keys_seen = keys.get();
  ToneRecorder* tones_seen = tones.get();
};

VirtualConsole::VirtualConsole(int columns, int rows, uint8_t attr) : VirtualConsole(columns, rows, attr, Parts{}) {}

// The base is built first and the owners are moved into it, so the references are bound through
// the plain pointers. Moving a unique_ptr leaves its object where it is, which keeps those
// pointers good.
VirtualConsole::VirtualConsole(int columns, int rows, uint8_t attr, Parts parts)
    : Console(CellModel(columns, rows, attr), std::move(parts.recorder), std::move(parts.keys), std::move(parts.tones)),
      recorder_(*parts.recorder_seen),
      keys_(*parts.keys_seen),
      tones_(*parts.tones_seen) {}

// Adds behind what is still queued. A view over a plain literal ends at its first zero byte, so
// special keys need a view with an explicit length.
void VirtualConsole::QueueKeys(std::string_view keys) { keys_.keys.insert(keys_.keys.end(), keys.begin(), keys.end()); }
// Keys still queued are read first; the -1 comes after them.
void VirtualConsole::EndInput() { keys_.ends_as_stream = true; }
const std::string& VirtualConsole::output() const { return recorder_.output; }
// Empties the text only; tones, counts and the clock go on.
void VirtualConsole::ClearOutput() { recorder_.output.clear(); }
const std::vector<VirtualConsole::ToneEvent>& VirtualConsole::tones() const { return tones_.tones; }
const std::vector<int>& VirtualConsole::text_modes() const { return recorder_.text_modes; }
const std::vector<uint8_t>& VirtualConsole::attributes_set() const { return recorder_.attributes_set; }
uint64_t VirtualConsole::clock_ms() const { return tones_.clock_ms; }
int VirtualConsole::flushes() const { return recorder_.flushes; }
int VirtualConsole::keys_read() const { return keys_.keys_read; }

}  // namespace platform
