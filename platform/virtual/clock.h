// The virtual clock of the tests: it stands in for the system clock for its own life
// and gives the readings a test set, so date and time routines are checked on known
// instants.
#pragma once

#include <deque>

#include "platform/clock.h"

namespace platform {

class VirtualClock : public Clock {
 public:
  // Installs itself, reading `now`, until it goes; then the clock before it is back.
  explicit VirtualClock(const ClockReading& now);
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // Gives the current reading, then moves on to the next queued one, if any.
  ClockReading Read() override;

  // The reading from now on; drops what was queued.
  void Set(const ClockReading& now);
  // A reading the clock moves to after the readings before it have been taken once:
  // how a test lets time pass between two readings (midnight, say).
  void Queue(const ClockReading& later) { queued_.push_back(later); }
  // How often the clock has been read.
  int reads() const { return reads_; }

 private:
  ClockReading now_;
  std::deque<ClockReading> queued_;
  Clock* saved_;
  int reads_ = 0;
};

}  // namespace platform
