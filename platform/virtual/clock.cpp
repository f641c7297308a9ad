// The virtual clock: readings set by the test, nothing read from the system.
#include "platform/virtual/clock.h"

namespace platform {

ClockReading VirtualClock::Read() {
  ++reads_;
  const ClockReading reading = now_;
  if (!queued_.empty()) {
    now_ = queued_.front();
    queued_.pop_front();
  }
  return reading;
}

void VirtualClock::Set(const ClockReading& now) {
  now_ = now;
  queued_.clear();
}

}  // namespace platform
