// The virtual clock of the tests: installed in place of the system clock (through
// ScopedVirtualClock, for the object's life), it gives the readings a test set, so
// date and time routines are checked on known instants.
#pragma once

#include <deque>

#include "platform/clock.h"
#include "platform/virtual/scoped_install.h"

namespace platform {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(const ClockReading& now) : now_(now) {}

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
  int reads_ = 0;
};

// A virtual clock in place of the clock in use for the object's life.
using ScopedVirtualClock = ScopedInstall<VirtualClock, &InstallClock>;

}  // namespace platform
