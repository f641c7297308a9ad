// The local date and time. Each platform reads its own clock (one implementation file
// per platform behind ReadSystemClock); a test may install a clock of its own, such
// as the VirtualClock of platform/virtual/clock.h.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// One reading of the local clock: date and time of the same instant.
struct ClockReading {
  uint16_t year = 0;        // e.g. 2001
  uint16_t month = 0;       // 1-12
  uint16_t day = 0;         // 1-31
  uint16_t weekday = 0;     // 0 Sunday to 6 Saturday
  uint16_t hour = 0;        // 0-23
  uint16_t minute = 0;      // 0-59
  uint16_t second = 0;      // 0-59
  uint16_t hundredths = 0;  // 0-99: the milliseconds divided by 10, truncated
  bool operator==(const ClockReading&) const = default;
};

// The clock in use: the system's, unless a test installed another.
ClockReading ReadClock();

// The system's own local clock, whatever is installed.
ClockReading ReadSystemClock();

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Read() = 0;
};

// Puts `clock` in place of the system clock (nullptr: the system clock again) and
// gives back the one that was there. The platform owns what is installed, as
// InstallConsole does.
std::unique_ptr<Clock> InstallClock(std::unique_ptr<Clock> clock);

}  // namespace platform
