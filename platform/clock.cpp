// The choice between the system clock and one a test installed.
#include "platform/clock.h"

#include <utility>

namespace platform {
namespace {
Clock* installed = nullptr;
}  // namespace

ClockReading ReadClock() { return installed != nullptr ? installed->Read() : ReadSystemClock(); }

Clock* InstallClock(Clock* clock) { return std::exchange(installed, clock); }

}  // namespace platform
