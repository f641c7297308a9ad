// The three parts a console backend supplies beneath the one Console
// (platform/console/console.h), which keeps the cell model and carries out every
// operation itself:
// - a presenter shows the model: a terminal (changed cells as glyphs), the Win32
//   console (changed cells written as characters), plain output (the bytes as
//   written), or nothing (the tests' console, which records);
// - a key source gives the keys: a terminal's sequences decoded, Win32 input records,
//   plain standard input, the tests' queue;
// - a tone sink sounds and times the tones: the terminal bell, Beep, the tests'
//   recorder.
// Header only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/console/cell_model.h"

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Once, as the console starts: a presenter that can learn what the screen shows, or
  // where its cursor stands, puts that into the model.
  virtual void Start(CellModel&) {}
  // The bytes of a write, after the model took them: plain output sends them on, a
  // terminal rings the bell that byte 7 asks for.
  virtual void Wrote(std::string_view) {}
  // The whole screen is about to scroll up one row (the model's window is the whole
  // screen): a screen with a history shows the model first and scrolls itself, so the
  // row that goes is kept there.
  virtual void BeforeScroll(CellModel&) {}
  // Makes what the model holds visible; false when the output failed.
  virtual bool Present(CellModel& model) = 0;
  // Gives the screen back, before another program runs on it and at the end: shown,
  // and in its own colours and mode again. False when the output failed.
  virtual bool Release(CellModel& model) { return Present(model); }
  // After another program ran on the screen: what it shows and where its cursor stands
  // are found again, as far as the presenter can.
  virtual void Reclaim(CellModel&) {}
  // What the program asked that no screen shows; the tests' presenter records it.
  virtual void AttributeSet(uint8_t) {}
  virtual void TextModeAsked(int) {}
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key waits; never waits.
  virtual bool KeyAvailable() = 0;
  // Waits for a key: a byte, or for a special key 0 and then its DOS key code; -1 at
  // the end of input.
  virtual int ReadKey() = 0;
  // True when lines are typed at a keyboard, for the console's line editor to echo
  // and edit; false when they are taken as they come (ReadLineByte).
  virtual bool EditsLines() const = 0;
  // One byte of a line that is not edited, as it comes; -1 at the end of input.
  virtual int ReadLineByte() { return ReadKey(); }
  // Gives the keyboard back before another program runs and at the end (a terminal in
  // its normal mode again); the next read takes it again.
  virtual void Release() {}
};

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Starts a tone of `hertz`, sounding until the next start or the stop.
  virtual void ToneOn(unsigned hertz) = 0;
  virtual void ToneOff() = 0;
  // Takes `milliseconds`, a tone that sounds going on meanwhile.
  virtual void Wait(unsigned milliseconds) = 0;
};

// The waits of a series of tones, on a monotonic clock. A wait that begins soon after
// the one before ended (within kSeriesSlack) counts from that end, so a series of
// waits lasts their sum however late each wake-up came (on a busy machine a sleep
// comes back milliseconds late, and 3000 of them would add seconds to a sweep); a wait
// begun later counts from its start. The caller sleeps until the deadline, never less.
class WaitSeries {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSeriesSlack{50};

  // The end of a wait of `milliseconds` beginning now.
  Clock::time_point Deadline(unsigned milliseconds) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point start = now >= end_ && now - end_ <= kSeriesSlack ? end_ : now;
    end_ = start + std::chrono::milliseconds(milliseconds);
    return end_;
  }

 private:
  Clock::time_point end_{};
};

}  // namespace platform
