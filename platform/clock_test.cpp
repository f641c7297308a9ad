#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/virtual/clock.h"

namespace platform {
namespace {

ClockReading LibraryReading() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  ClockReading r;
  r.year = static_cast<uint16_t>(local.tm_year + 1900);
  r.month = static_cast<uint16_t>(local.tm_mon + 1);
  r.day = static_cast<uint16_t>(local.tm_mday);
  r.weekday = static_cast<uint16_t>(local.tm_wday);
  r.hour = static_cast<uint16_t>(local.tm_hour);
  r.minute = static_cast<uint16_t>(local.tm_min);
  r.second = static_cast<uint16_t>(local.tm_sec);
  return r;
}

bool SameDay(const ClockReading& a, const ClockReading& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.weekday == b.weekday;
}

int SecondOfDay(const ClockReading& r) { return r.hour * 3600 + r.minute * 60 + r.second; }

TEST(ClockTest, TheSystemClockAgreesWithTheCLibrary) {
  const ClockReading before = LibraryReading();
  const ClockReading now = ReadClock();
  const ClockReading after = LibraryReading();
  // Midnight may pass between the readings: then the clock agrees with one of them.
  EXPECT_TRUE(SameDay(now, before) || SameDay(now, after))
      << now.year << "-" << now.month << "-" << now.day << " weekday " << now.weekday;
  if (SameDay(before, after)) {
    // The time lies between the two; two seconds allow for clocks that round and
    // truncate differently.
    EXPECT_GE(SecondOfDay(now), SecondOfDay(before) - 2);
    EXPECT_LE(SecondOfDay(now), SecondOfDay(after) + 2);
  }
  EXPECT_LT(now.hundredths, 100);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_LT(now.weekday, 7);
}

TEST(ClockTest, AVirtualClockStandsInForItsLifeOnly) {
  const ClockReading first{2001, 3, 5, 1, 23, 59, 59, 0};
  const ClockReading second{1999, 12, 31, 5, 12, 0, 0, 50};
  {
    VirtualClock outer(first);
    EXPECT_EQ(ReadClock(), first);
    {
      VirtualClock inner(second);
      EXPECT_EQ(ReadClock(), second);
    }
    EXPECT_EQ(ReadClock(), first);
    EXPECT_EQ(outer.reads(), 2);
  }
  EXPECT_NE(ReadClock().year, 1999);
  EXPECT_NE(ReadClock().year, 2001);
}

TEST(ClockTest, AVirtualClockMovesThroughItsQueuedReadings) {
  const ClockReading a{2001, 3, 5, 1, 23, 59, 59, 99};
  const ClockReading b{2001, 3, 6, 2, 0, 0, 0, 0};
  const ClockReading c{2001, 3, 6, 2, 0, 0, 1, 0};
  VirtualClock clock(a);
  clock.Queue(b);
  clock.Queue(c);
  EXPECT_EQ(ReadClock(), a);
  EXPECT_EQ(ReadClock(), b);
  EXPECT_EQ(ReadClock(), c);
  EXPECT_EQ(ReadClock(), c);  // the last one stays
  clock.Queue(b);
  clock.Set(a);  // drops what was queued
  EXPECT_EQ(ReadClock(), a);
  EXPECT_EQ(ReadClock(), a);
}

}  // namespace
}  // namespace platform
