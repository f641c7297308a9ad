#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/virtual/clock.h"

namespace platform {
namespace {

// The C library's broken-down local time, as a second opinion on the platform's.
std::tm LibraryTime() {
  const std::time_t now = std::time(nullptr);
  return *std::localtime(&now);
}

bool SameDay(const ClockReading& r, const std::tm& t) {
  return r.year == t.tm_year + 1900 && r.month == t.tm_mon + 1 && r.day == t.tm_mday && r.weekday == t.tm_wday;
}

bool SameDay(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

int SecondOfDay(int hour, int minute, int second) { return hour * 3600 + minute * 60 + second; }

TEST(ClockTest, TheSystemClockAgreesWithTheCLibrary) {
  const std::tm before = LibraryTime();
  const ClockReading now = ReadClock();
  const std::tm after = LibraryTime();
  // Midnight may pass between the readings: then the clock agrees with one of them.
  EXPECT_TRUE(SameDay(now, before) || SameDay(now, after))
      << now.year << "-" << now.month << "-" << now.day << " weekday " << now.weekday;
  if (SameDay(before, after)) {
    // The time lies between the two; two seconds allow for clocks that round and
    // truncate differently.
    const int at = SecondOfDay(now.hour, now.minute, now.second);
    EXPECT_GE(at, SecondOfDay(before.tm_hour, before.tm_min, before.tm_sec) - 2);
    EXPECT_LE(at, SecondOfDay(after.tm_hour, after.tm_min, after.tm_sec) + 2);
  }
  EXPECT_LT(now.hundredths, 100);
}

TEST(ClockTest, AVirtualClockStandsInForItsLifeOnly) {
  const ClockReading first{2001, 3, 5, 1, 23, 59, 59, 0};
  const ClockReading second{1999, 12, 31, 5, 12, 0, 0, 50};
  {
    ScopedVirtualClock outer(first);
    EXPECT_EQ(ReadClock(), first);
    {
      ScopedVirtualClock inner(second);
      EXPECT_EQ(ReadClock(), second);
    }
    EXPECT_EQ(ReadClock(), first);
    EXPECT_EQ(outer->reads(), 2);
  }
  EXPECT_NE(ReadClock().year, 1999);
  EXPECT_NE(ReadClock().year, 2001);
}

TEST(ClockTest, AVirtualClockMovesThroughItsQueuedReadings) {
  const ClockReading a{2001, 3, 5, 1, 23, 59, 59, 99};
  const ClockReading b{2001, 3, 6, 2, 0, 0, 0, 0};
  const ClockReading c{2001, 3, 6, 2, 0, 0, 1, 0};
  ScopedVirtualClock clock(a);
  clock->Queue(b);
  clock->Queue(c);
  EXPECT_EQ(ReadClock(), a);
  EXPECT_EQ(ReadClock(), b);
  EXPECT_EQ(ReadClock(), c);
  EXPECT_EQ(ReadClock(), c);  // the last one stays
  clock->Queue(b);
  clock->Set(a);  // drops what was queued
  EXPECT_EQ(ReadClock(), a);
  EXPECT_EQ(ReadClock(), a);
}

}  // namespace
}  // namespace platform
