// The Win32 local clock.
#include "platform/clock.h"
#include "platform/win32/windows_api.h"

namespace platform {

ClockReading ReadSystemClock() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  ClockReading r;
  r.year = now.wYear;
  r.month = now.wMonth;
  r.day = now.wDay;
  // Sunday is 0, Saturday 6.
  r.weekday = now.wDayOfWeek;
  r.hour = now.wHour;
  r.minute = now.wMinute;
  r.second = now.wSecond;
  // Cut, not rounded: 999 milliseconds give 99, so the result stays within 0 to 99.
  r.hundredths = static_cast<uint16_t>(now.wMilliseconds / 10);
  return r;
}

}  // namespace platform
