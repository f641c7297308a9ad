// The choice between the system clock and one a test installed.
#include "platform/clock.h"

#include <utility>

namespace platform {
namespace {
std::unique_ptr<Clock> installed;
}  // namespace

ClockReading ReadClock() { return installed != nullptr ? installed->Read() : ReadSystemClock(); }

std::unique_ptr<Clock> InstallClock(std::unique_ptr<Clock> clock) { return std::exchange(installed, std::move(clock)); }

}  // namespace platform
