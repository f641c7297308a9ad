// The parts of a console without a screen, the same everywhere: the bytes written sent
// on to a C stream as they stand, keys read from standard input as they come, and tones
// that make no sound but take their time. The console before SetupSystemConsole is made
// of them, and the POSIX console writes through StdioPresenter when standard output is
// no terminal.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/console/backend.h"

namespace platform {

// The bytes as written, nothing added: no colours, no positions, no bell.
class StdioPresenter : public Presenter {
 public:
  explicit StdioPresenter(std::FILE* out) : out_(out) {}
  void Wrote(std::string_view bytes) override;
  bool Present(CellModel&) override;

 private:
  std::FILE* out_;
};

// Standard input through the C stream: no key ever waits, a read takes the next byte.
class StdioKeys : public KeySource {
 public:
  bool KeyAvailable() override { return false; }
  int ReadKey() override;
  bool EditsLines() const override { return false; }
};

// No sound; every wait its full time.
class SilentTones : public ToneSink {
 public:
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned milliseconds) override;

 private:
  WaitSeries series_;
};

}  // namespace platform
