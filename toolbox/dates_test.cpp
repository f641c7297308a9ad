/*
 * Checks the German date, duration, number and Roman numeral texts and the packed MS-DOS dates
 * against hand-written rows, an included table, and second implementations kept here, such as
 * GroupedByLoop and RomanByPairs. Most clock tests install a ScopedVirtualClock, set a reading and
 * then ask for the text, so the expected text is known beforehand. One test uses the real clock
 * and accepts a text that the C library gives for an instant around the calls. Random inputs come
 * from generators with fixed seeds.
 */
#include "toolbox/dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/virtual/clock.h"
#include "tests/support/test_support.h"

namespace toolbox {

// For test messages; found by argument-dependent lookup, so outside the anonymous namespace.
std::ostream& operator<<(std::ostream& out, const DateTimeRec& dt) {
  // The fields go out unpadded and unchecked, so a row with month 0 or second 65535 shows in a
  // failure message exactly as it was given.
  return out << dt.year << "-" << dt.month << "-" << dt.day << " " << dt.hour << ":" << dt.min << ":" << dt.sec;
}

namespace {

// The included table builds its rows from this struct, so the struct has to stay above the
// include, and the order of its two members has to match the rows.
struct DosDateRow {
  uint32_t packed;
  DateTimeRec fields;
};
#include "toolbox/testdata/dos_date_table.inc"

// The weekday stands between the day and the hour, counted from 0 for Sunday. It is passed on as
// given and not worked out from the date, so a caller can ask for an impossible one such as 7.
platform::ClockReading At(uint16_t year, uint16_t month, uint16_t day, uint16_t weekday, uint16_t hour,
                          uint16_t minute, uint16_t second, uint16_t hundredths = 0) {
  // The braces fill the members by position, so the order here depends on the order in which
  // ClockReading declares them.
  return platform::ClockReading{year, month, day, weekday, hour, minute, second, hundredths};
}

// Monday, 5 March 2001, one second before midnight.
const platform::ClockReading kLastSecond = At(2001, 3, 5, 1, 23, 59, 59);

TEST(PackedDateTimeTest, AgreesWithZipfileOnRandomValues) {
  // These rows are checked from fields to packed value first. The way back cannot return an odd
  // second, because the packed form holds only half the second.
  for (const DosDateRow& row : kZipPacked) {
    EXPECT_EQ(PackDateTime(row.fields), row.packed) << row.fields;
    DateTimeRec even = row.fields;
    // Clearing the lowest bit gives what unpacking can return: 59 becomes 58, and an even second
    // stays as it is.
    even.sec &= ~1u;
    EXPECT_EQ(UnpackDateTime(row.packed), even) << row.fields;
  }
  // These rows start from the packed value. The six fields together cover all 32 bits, so
  // unpacking loses nothing and packing again has to give the same number, even where the month or
  // day is not a real one.
  for (const DosDateRow& row : kZipUnpacked) {
    EXPECT_EQ(UnpackDateTime(row.packed), row.fields) << std::hex << row.packed;
    EXPECT_EQ(PackDateTime(UnpackDateTime(row.packed)), row.packed) << std::hex << row.packed;
  }
}

TEST(PackedDateTimeTest, FieldsBeyondTheirRangeCarryUpwards) {
  // Both sides are packed and the numbers compared, so a row states which ordinary date an
  // overflowing one is equal to. A second of 64 is stored as 32, which is bit 5, the lowest bit of
  // the minute; 65 halves to the same 32. A second of 128 adds two minutes, and 59 + 2 = 61 still
  // fits the six bits of the minute, so the hour stays 23.
  struct Case {
    DateTimeRec fields;
    DateTimeRec same_as;
  } cases[] = {
      {{1980, 1, 1, 0, 0, 64}, {1980, 1, 1, 0, 1, 0}},
      {{1980, 1, 1, 0, 0, 65}, {1980, 1, 1, 0, 1, 1}},
      {{1980, 1, 1, 0, 64, 0}, {1980, 1, 1, 1, 0, 0}},
      {{2001, 3, 5, 32, 0, 0}, {2001, 3, 6, 0, 0, 0}},
      {{2001, 3, 32, 0, 0, 0}, {2001, 4, 0, 0, 0, 0}},
      {{2001, 16, 1, 0, 0, 0}, {2002, 0, 1, 0, 0, 0}},
      {{2001, 12, 31, 23, 59, 128}, {2001, 12, 31, 23, 61, 0}},
      {{2108, 3, 5, 1, 2, 4}, {1980, 3, 5, 1, 2, 4}},  // the year wraps after 128
  };
  for (const Case& c : cases) EXPECT_EQ(PackDateTime(c.fields), PackDateTime(c.same_as)) << c.fields;

  // These rows fix the bits themselves, which comparing two packed dates cannot do. In the last
  // row every field carries: the year alone gives 65535 - 1980 = 63555, of which only 63555 mod
  // 128 = 67 stays in the top seven bits, and the carries from the other fields are then added to
  // that.
  struct Exact {
    DateTimeRec fields;
    uint32_t packed;
  } exact[] = {
      {{1980, 0, 0, 0, 0, 0}, 0},
      {{2107, 12, 31, 23, 59, 59}, 0xFF9FBF7D},
      {{1979, 0, 0, 0, 0, 0}, 0xFE000000},  // the year before 1980 wraps to the top
      {{65535, 65535, 65535, 65535, 65535, 65535}, 0x8DFF77DF},
  };
  for (const Exact& c : exact) EXPECT_EQ(PackDateTime(c.fields), c.packed) << c.fields;
  // The wrap is not undone on the way back: the top seven bits are 127, and 1980 + 127 is 2107,
  // not the 1979 that was packed.
  EXPECT_EQ(UnpackDateTime(0xFE000000).year, 2107);
}

TEST(PackedDateTimeTest, AnOddSecondComesBackAsTheEvenOneBelow) {
  // For example, 7 is stored as 3 and comes back as 6, while 6 is stored as 3 as well and comes
  // back unchanged.
  for (uint16_t sec = 0; sec < 60; ++sec) {
    const DateTimeRec dt{2001, 3, 5, 13, 5, sec};
    EXPECT_EQ(UnpackDateTime(PackDateTime(dt)).sec, sec & ~1u) << sec;
  }
}

TEST(PackedDateTimeTest, DateAndTimeTexts) {
  // The texts show the bits as they are. A packed 0 has day 0 and month 0, and with every bit set
  // each field stands at its highest value: five bits give 31, four give 15, six give 63, and the
  // second is 31 * 2 = 62.
  struct Case {
    uint32_t packed;
    const char* date;
    const char* time;
  } cases[] = {
      {0, "00.00.1980", "00:00:00"},
      {PackDateTime({2001, 3, 5, 13, 5, 7}), "05.03.2001", "13:05:06"},
      {PackDateTime({2107, 12, 31, 23, 59, 59}), "31.12.2107", "23:59:58"},
      {0xFFFFFFFF, "31.15.2107", "31:63:62"},  // every bit set: no field is checked
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedDateStr(c.packed), c.date) << std::hex << c.packed;
    EXPECT_EQ(PackedTimeStr(c.packed), c.time) << std::hex << c.packed;
  }
}

TEST(ClockTextsTest, OnTheLastSecondOfTheFifthOfMarch) {
  platform::ScopedVirtualClock clock(kLastSecond);
  EXPECT_EQ(DateStr(), "05.03.2001");
  EXPECT_EQ(LongDateStr(), "Mo  5. M\x84rz 2001");
  EXPECT_EQ(TimeStr(), "23:59:58");
  EXPECT_EQ(PackedNow(), PackDateTime({2001, 3, 5, 23, 59, 59}));
  // The number pins the layout independently of PackDateTime: 21 << 25, 3 << 21 and 5 << 16 make
  // 0x2A650000, and 23 << 11, 59 << 5 and 59 / 2 = 29 make 0xBF7D.
  EXPECT_EQ(PackedNow(), 0x2A65BF7Du);
  EXPECT_EQ(SecondsSinceMidnight(), 86399.0);
  clock->Set(At(2001, 3, 5, 1, 23, 59, 59, 50));
  // Fifty hundredths add 50.001 / 100 = 0.50001. The sum has no exact binary form, so it is
  // compared with a tolerance of a few units in the last place, unlike the whole 86399 above.
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 86399.50001);
  EXPECT_EQ(TimeStr(), "23:59:58");
  EXPECT_EQ(PackedNow(), 0x2A65BF7Du);  // hundredths are not packed
}

TEST(ClockTextsTest, LongDateStrNamesEveryMonthAndWeekday) {
  // The months appear in their written forms, some shortened with a point and some in full. When a
  // name is left out, the blanks around it stay: month 13 leaves two blanks before the year, and
  // weekday 7 leaves the separating blank in front of the padded day.
  struct Case {
    platform::ClockReading now;
    const char* text;
  } cases[] = {
      {At(2001, 1, 7, 0, 0, 0, 0), "So  7. Jan. 2001"},
      {At(2001, 2, 12, 1, 0, 0, 0), "Mo 12. Feb. 2001"},
      {At(2001, 3, 4, 0, 0, 0, 0), "So  4. M\x84rz 2001"},
      {At(2001, 4, 10, 2, 0, 0, 0), "Di 10. April 2001"},
      {At(2001, 5, 9, 3, 0, 0, 0), "Mi  9. Mai 2001"},
      {At(2001, 6, 14, 4, 0, 0, 0), "Do 14. Juni 2001"},
      {At(2001, 7, 13, 5, 0, 0, 0), "Fr 13. Juli 2001"},
      {At(2001, 8, 18, 6, 0, 0, 0), "Sa 18. Aug. 2001"},
      {At(2001, 9, 30, 0, 0, 0, 0), "So 30. Sep. 2001"},
      {At(2001, 10, 1, 1, 0, 0, 0), "Mo  1. Okt. 2001"},
      {At(2001, 11, 27, 2, 0, 0, 0), "Di 27. Nov. 2001"},
      {At(2001, 12, 24, 1, 0, 0, 0), "Mo 24. Dez. 2001"},
      // No real clock gives these; the name is left out rather than read from nowhere.
      {At(2001, 13, 5, 1, 0, 0, 0), "Mo  5.  2001"},
      {At(2001, 0, 5, 1, 0, 0, 0), "Mo  5.  2001"},
      {At(2001, 3, 5, 7, 0, 0, 0), "  5. M\x84rz 2001"},
  };
  platform::ScopedVirtualClock clock(kLastSecond);
  for (const Case& c : cases) {
    // Each row replaces the reading before the text is asked for, so the one the clock was built
    // with plays no part in the results.
    clock->Set(c.now);
    EXPECT_EQ(LongDateStr(), c.text) << c.text;
  }
}

TEST(ClockTextsTest, DateStrAndTimeStr) {
  // The row with 99 hundredths makes sure that the time is cut and not rounded: 09:08:09.99 has to
  // give 09:08:08, not 09:08:10.
  struct Case {
    platform::ClockReading now;
    const char* date;
    const char* time;
  } cases[] = {
      {At(2001, 3, 5, 1, 13, 5, 7), "05.03.2001", "13:05:06"},
      {At(1999, 12, 31, 5, 0, 0, 1), "31.12.1999", "00:00:00"},
      {At(2024, 2, 29, 4, 9, 8, 9, 99), "29.02.2024", "09:08:08"},
      {At(2107, 10, 10, 1, 10, 10, 10), "10.10.2107", "10:10:10"},
  };
  platform::ScopedVirtualClock clock(kLastSecond);
  for (const Case& c : cases) {
    clock->Set(c.now);
    EXPECT_EQ(DateStr(), c.date);
    EXPECT_EQ(TimeStr(), c.time);
  }
}

TEST(ClockTextsTest, SecondsSinceMidnight) {
  // The expected values include the added thousandth of a hundredth: one hundredth gives 1.001 /
  // 100 = 0.01001, whereas a reading with 0 hundredths gives a whole number with nothing added.
  struct Case {
    platform::ClockReading now;
    double seconds;
  } cases[] = {
      {At(2001, 3, 5, 1, 0, 0, 0, 0), 0},
      {At(2001, 3, 5, 1, 0, 10, 0, 0), 600},
      {At(2001, 3, 5, 1, 0, 0, 1, 50), 1.50001},
      {At(2001, 3, 5, 1, 0, 0, 0, 1), 0.01001},
      {At(2001, 3, 5, 1, 23, 59, 59, 99), 86399.99001},
      {At(2001, 3, 5, 1, 12, 0, 0, 0), 43200},
  };
  platform::ScopedVirtualClock clock(kLastSecond);
  for (const Case& c : cases) {
    clock->Set(c.now);
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), c.seconds) << c.seconds;
  }
}

TEST(ClockTextsTest, DurationStrShowsTheHundredthsOfTheClock) {
  // The thousandth added to the hundredths keeps DurationStr's truncation from
  // losing one, in every second of an hour.
  platform::ScopedVirtualClock clock(kLastSecond);
  // Nine pairs of minute and second are tried with all 100 hundredths each. Without the added
  // thousandth, a value such as 0.29 times 100 falls just below 29 in double arithmetic and would
  // be cut to 28; 0.29001 stays clear of that edge.
  for (uint16_t minute : {0, 1, 59}) {
    for (uint16_t second : {0, 29, 59}) {
      for (uint16_t h = 0; h < 100; ++h) {
        clock->Set(At(2001, 3, 5, 1, 0, minute, second, h));
        char expected[16];
        std::snprintf(expected, sizeof expected, "%02u:%02u.%02u", unsigned{minute}, unsigned{second}, unsigned{h});
        EXPECT_EQ(DurationStr(SecondsSinceMidnight()), expected);
      }
    }
  }
}

TEST(ClockTextsTest, PackedNowTakesDateAndTimeFromOneReading) {
  // Were date and time read apart, midnight between the two readings would put
  // 00:00:00 on the day before.
  platform::ScopedVirtualClock clock(At(2001, 3, 5, 1, 23, 59, 59, 99));
  // The queued reading is the one the second read is to return. If PackedNow read the clock twice,
  // the first call would already use it up and mix the two days, and the count of reads would be
  // 2.
  clock->Queue(At(2001, 3, 6, 2, 0, 0, 0, 0));
  EXPECT_EQ(PackedNow(), PackDateTime({2001, 3, 5, 23, 59, 59}));
  EXPECT_EQ(clock->reads(), 1);
  EXPECT_EQ(PackedNow(), PackDateTime({2001, 3, 6, 0, 0, 0}));
}

// The C library's local time at `when`, broken down.
std::tm LocalTime(std::time_t when) {
  // Both calls below fill this caller-owned struct rather than a shared static one, but they take
  // their two arguments in opposite order.
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return local;
}

// LongDateStr's form of a broken-down date, from the C library's own fields.
std::string LibraryLongDate(const std::tm& t) {
  static const char* const kMonths[] = {"Jan.", "Feb.", "M\x84rz", "April", "Mai",  "Juni",
                                        "Juli", "Aug.", "Sep.",     "Okt.",  "Nov.", "Dez."};
  char text[64];
  // The weekday letters are found by offset: tm_wday is 0 for Sunday, so Monday starts at 2 and
  // "%.2s" takes just "Mo". "%2d" pads a day below 10 with a blank. tm_mon counts from 0, unlike
  // MonthNames, and tm_year counts from 1900.
  std::snprintf(text, sizeof text, "%.2s %2d. %s %d", "SoMoDiMiDoFrSa" + 2 * t.tm_wday, t.tm_mday, kMonths[t.tm_mon],
                t.tm_year + 1900);
  return text;
}

// TimeStr's form: the second rounded down to an even one.
std::string LibraryTime(const std::tm& t) {
  char text[32];
  // Integer division cuts the half, so 59 gives 29 * 2 = 58.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec / 2 * 2);
  return text;
}

#ifndef _WIN32
// A time zone of the test's choice for the object's life.
class ScopedTimeZone {
 public:
  // Changing TZ is not enough by itself: tzset makes the C library take over the new zone before a
  // local time is asked for.
  explicit ScopedTimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
  ~ScopedTimeZone() {
    // The variable has to be given up before tzset runs, or the library would read the test's zone
    // again. A plain member would be destroyed only after the destructor's body, hence the
    // optional, which can be emptied here.
    zone_.reset();
    tzset();
  }

 private:
  std::optional<testing_support::ScopedEnv> zone_;
};
#endif

// The real clock against the C library's: every text is one the library gives for an
// instant between the readings before and after (a second more for a coarse
// library clock that lags), so midnight or a new second may pass meanwhile.
TEST(ClockTextsTest, TheRealClockGivesTheSystemsDateAndTime) {
#ifndef _WIN32
  // Far east of UTC, so that a clock read in UTC shows in the time, and for hours a
  // day in the date.
  const ScopedTimeZone zone("UTC-13:45");
#endif
  // The order matters: the texts must be taken between the two library readings for the range to
  // enclose them. In the POSIX form of a zone the offset counts westwards, so the minus sign in
  // the zone above means ahead of UTC.
  const std::time_t before = std::time(nullptr);
  // The three calls may fall into different seconds, even on different days, so each text is
  // looked up in its own list and the three are not compared with each other.
  const Str255 date = DateStr(), long_date = LongDateStr(), time = TimeStr();
  const std::time_t after = std::time(nullptr) + 1;
  std::vector<std::string> dates, long_dates, times;
  // The end is included, so even when both readings fall into the same second the lists hold two
  // instants.
  for (std::time_t t = before; t <= after; ++t) {
    const std::tm local = LocalTime(t);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y", &local);
    dates.push_back(text);
    long_dates.push_back(LibraryLongDate(local));
    times.push_back(LibraryTime(local));
  }
  const auto among = [](const Str255& text, const std::vector<std::string>& texts) {
    return std::find(texts.begin(), texts.end(), text.str()) != texts.end();
  };
  EXPECT_TRUE(among(date, dates)) << date << " not " << dates.front();
  EXPECT_TRUE(among(long_date, long_dates)) << long_date << " not " << long_dates.front();
  EXPECT_TRUE(among(time, times)) << time << " not " << times.front();
}

TEST(DurationStrTest, MinutesSecondsAndHundredths) {
  // The largest accepted row is 2^63 - 1024, the double next below 2^63: 153722867280912913 full
  // minutes and 4 seconds. For negative input the sign depends on the cut text, so -0.01 keeps its
  // minus and -0.0099 does not.
  struct Case {
    const char* what;
    double seconds;
    const char* text;
  } cases[] = {
      {"a minute and a half and more", 83.5, "01:23.50"},
      {"zero", 0, "00:00.00"},
      {"minus zero", -0.0, "00:00.00"},
      {"under a minute", 59.5, "00:59.50"},
      {"ten minutes", 600, "10:00.00"},
      {"an hour, not carried into hours", 3600, "60:00.00"},
      {"the last hundredth below 100 minutes", 5999.75, "99:59.75"},
      {"hundredths cut, not rounded", 0.999, "00:00.99"},
      {"100 minutes, written in full", 6000, "100:00.00"},
      {"a negative duration", -83.5, "-01:23.50"},
      {"a negative hundredth", -0.01, "-00:00.01"},
      {"a negative duration that is cut to zero has no sign", -0.001, "00:00.00"},
      {"less than a hundredth below zero", -0.0099, "00:00.00"},
      {"2^31 seconds", 2147483648.0, "35791394:08.00"},
      {"beyond 32 bits", 3e9, "50000000:00.00"},
      {"beyond 32 bits, negative", -3e9, "-50000000:00.00"},
      {"a trillion seconds", 1e12, "16666666666:40.00"},
      {"the largest double below 2^63", 9223372036854774784.0, "153722867280912913:04.00"},
      {"2^63 seconds: no count holds them", 9223372036854775808.0, ""},
      {"-2^63 seconds", -9223372036854775808.0, ""},
      {"the largest double", std::numeric_limits<double>::max(), ""},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), ""},
      {"infinity", std::numeric_limits<double>::infinity(), ""},
      {"minus infinity", -std::numeric_limits<double>::infinity(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationStr(c.seconds).str(), c.text) << c.what;
}

// Grouping as a loop over the lowest group, three digits with leading zeros each,
// then the highest group's zeros removed.
std::string GroupedByLoop(int32_t value) {
  // Negative numbers take this branch too, so they are padded but never grouped.
  if (value < 1000) {
    std::string text = std::to_string(value);
    // The size is tested before the subtraction because it is unsigned: for the 11 characters of
    // -2147483648, 3 - 11 would wrap to a huge count of blanks.
    return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text;
  }
  std::string text;
  // Groups are put in front from the lowest up. For 4000005 the text grows from "005." to
  // "000.005." and "004.000.005."; the last point and then the leading zeros come off afterwards,
  // leaving "4.000.005".
  for (int32_t v = value; v > 0; v /= 1000) {
    char group[8];
    std::snprintf(group, sizeof group, "%03d.", static_cast<int>(v % 1000));
    text = group + text;
  }
  text.pop_back();
  // Only the zeros in front of the first other digit go. The highest group is never 000, since the
  // loop ends when nothing is left, so the erasing stops before a separator.
  for (int i = 0; i < 3 && text[0] == '0'; ++i) text.erase(0, 1);
  return text;
}

TEST(GroupedNumbersTest, IntegerTable) {
  struct Case {
    int32_t value;
    const char* long_text;
    const char* int_text;  // nullptr: beyond 16 bits
  } cases[] = {
      {0, "  0", "0"},
      {7, "  7", "7"},
      {-7, " -7", "-7"},
      {-12, "-12", "-12"},
      {999, "999", "999"},
      {1000, "1.000", "1.000"},
      {1001, "1.001", "1.001"},
      {32767, "32.767", "32.767"},
      {-32768, "-32768", "-32768"},  // negative numbers are never grouped
      {100000, "100.000", nullptr},
      {4000005, "4.000.005", nullptr},
      {2147483647, "2.147.483.647", nullptr},
      {INT32_MIN, "-2147483648", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupedLongStr(c.value), c.long_text) << c.value;
    // A value beyond 16 bits would be changed by the cast, so those rows test GroupedLongStr
    // alone.
    if (c.int_text != nullptr) {
      EXPECT_EQ(GroupedIntStr(static_cast<int16_t>(c.value)), c.int_text) << c.value;
    }
  }
}

TEST(GroupedNumbersTest, AgreeWithTheGroupLoop) {
  // The counter is wider than the numbers tested. An int16_t could never exceed INT16_MAX, and the
  // loop would not end.
  for (int32_t v = INT16_MIN; v <= INT16_MAX; ++v) {
    std::string loop = GroupedByLoop(v);
    // GroupedByLoop pads to three columns and GroupedIntStr does not, so the blanks are removed
    // before comparing; "  7" becomes "7".
    loop.erase(0, loop.find_first_not_of(' '));
    ASSERT_EQ(GroupedIntStr(static_cast<int16_t>(v)), loop) << v;
  }
  std::mt19937 rng(5032001);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  // This is the power of ten to divide by. It stops at 9 because 10^9 still fits into int32_t and
  // 10^10 does not.
  std::uniform_int_distribution<int32_t> digits(0, 9);
  for (int i = 0; i < 20000; ++i) {
    // Numbers of every length, not only the ten-digit ones most random values have.
    const int32_t v = any(rng) / static_cast<int32_t>(std::pow(10, digits(rng)));
    ASSERT_EQ(GroupedLongStr(v), GroupedByLoop(v)) << v;
  }
}

TEST(GroupedNumbersTest, RealTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The threshold is applied to the value before rounding: 999.6 is below 1000, so it is rounded
  // to 1000 and stays ungrouped, while 1000 itself is grouped.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {65536, "65.536"},
      {2.4, "  2"},
      {4000.9, "4.000"},  // no fraction from 1000 up
      {999.6, "1000"},    // rounded below 1000, so no separator
      {999.4, "999"},
      {1000, "1.000"},
      {0, "  0"},
      {0.5, "  1"},  // halves away from zero
      {2.5, "  3"},
      {-0.4, "  0"},  // a rounded zero has no sign
      {-0.5, " -1"},
      {-2.5, " -3"},
      {-1234.5, "-1235"},
      {1999.9999999999998, "1.999"},  // the whole part, not a rounded-up quotient
      {4294967296.0, "4.294.967.296"},
      {1152921504606846976.0, "1.152.921.504.606.846.976"},  // 2^60, exact
      {nan, ""},
      {inf, ""},
      {-inf, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupedRealStr(c.value), c.text) << c.value;

  // 1e300 has 301 digits: the text is cut at 255, the highest groups kept.
  const Str255 huge = GroupedRealStr(1e300);
  // In full the text would have 301 digits and 100 separators, 401 characters, more than a Str255
  // holds.
  EXPECT_EQ(huge.length(), 255u);
  EXPECT_EQ(huge.view().substr(0, 10), "1.000.000.");
}

TEST(GroupedNumbersTest, RealFromAThousandUpIsTheGroupedWholePart) {
  std::mt19937 rng(2001);
  // The range starts at 1000 because smaller values are rounded, not cut. At the top, 31 bits of
  // whole number leave a double 22 bits for the fraction, so adding up to 0.999 cannot round up to
  // the next whole number.
  std::uniform_int_distribution<int32_t> whole(1000, INT32_MAX);
  std::uniform_real_distribution<double> fraction(0, 0.999);
  for (int i = 0; i < 20000; ++i) {
    const int32_t v = whole(rng);
    ASSERT_EQ(GroupedRealStr(v + fraction(rng)), GroupedLongStr(v)) << v;
  }
}

TEST(NumberWordsTest, ZeroToNinetyNine) {
  // The index is the number itself. A hex escape takes in every hex digit after it, so these words
  // work unsplit only because the letter after each escape, such as n, l or i, is not one.
  const char* const words[100] = {
      "keine", "eine", "zwei", "drei", "vier", "f\x81nf", "sechs", "sieben", "acht", "neun",
      "zehn", "elf", "zw\x94lf", "dreizehn", "vierzehn", "f\x81nfzehn", "sechzehn", "siebzehn", "achtzehn",
      "neunzehn",
      "zwanzig", "einundzwanzig", "zweiundzwanzig", "dreiundzwanzig", "vierundzwanzig", "f\x81nfundzwanzig",
      "sechsundzwanzig", "siebenundzwanzig", "achtundzwanzig", "neunundzwanzig",
      "drei\xE1ig", "einunddrei\xE1ig", "zweiunddrei\xE1ig", "dreiunddrei\xE1ig", "vierunddrei\xE1ig",
      "f\x81nfunddrei\xE1ig", "sechsunddrei\xE1ig", "siebenunddrei\xE1ig", "achtunddrei\xE1ig", "neununddrei\xE1ig",
      "vierzig", "einundvierzig", "zweiundvierzig", "dreiundvierzig", "vierundvierzig", "f\x81nfundvierzig",
      "sechsundvierzig", "siebenundvierzig", "achtundvierzig", "neunundvierzig",
      "f\x81nfzig", "einundf\x81nfzig", "zweiundf\x81nfzig", "dreiundf\x81nfzig", "vierundf\x81nfzig",
      "f\x81nfundf\x81nfzig", "sechsundf\x81nfzig", "siebenundf\x81nfzig", "achtundf\x81nfzig", "neunundf\x81nfzig",
      "sechzig", "einundsechzig", "zweiundsechzig", "dreiundsechzig", "vierundsechzig", "f\x81nfundsechzig",
      "sechsundsechzig", "siebenundsechzig", "achtundsechzig", "neunundsechzig",
      "siebzig", "einundsiebzig", "zweiundsiebzig", "dreiundsiebzig", "vierundsiebzig", "f\x81nfundsiebzig",
      "sechsundsiebzig", "siebenundsiebzig", "achtundsiebzig", "neunundsiebzig",
      "achtzig", "einundachtzig", "zweiundachtzig", "dreiundachtzig", "vierundachtzig", "f\x81nfundachtzig",
      "sechsundachtzig", "siebenundachtzig", "achtundachtzig", "neunundachtzig",
      "neunzig", "einundneunzig", "zweiundneunzig", "dreiundneunzig", "vierundneunzig", "f\x81nfundneunzig",
      "sechsundneunzig", "siebenundneunzig", "achtundneunzig", "neunundneunzig",
  };
  for (int32_t n = 0; n < 100; ++n) EXPECT_EQ(NumberWords(n, 'e'), words[n]) << n;
}

TEST(NumberWordsTest, EndingsAndDigits) {
  // Negative numbers do not go through GroupedLongStr, which would pad: -5 gives "-5" here, not "
  // -5". From 100 up the ending is ignored along with the words.
  struct Case {
    int32_t value;
    char ending;
    const char* text;
  } cases[] = {
      {0, 's', "keins"},
      {1, 's', "eins"},
      {1, 'e', "eine"},
      {1, 'r', "einr"},  // any byte is put after kein and ein
      {12, 'e', "zw\x94lf"},
      {12, 's', "zw\x94lf"},
      {21, 'e', "einundzwanzig"},  // no ending inside a compound
      {13, 'e', "dreizehn"},
      {100, 'e', "100"},
      {999, 'e', "999"},
      {4000, 'e', "4.000"},
      {2147483647, 'e', "2.147.483.647"},
      {-5, 'e', "-5"},  // negative numbers in digits
      {-100, 'e', "-100"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberWords(c.value, c.ending), c.text) << c.value << c.ending;
}

// Roman numerals by the subtractive pairs, largest first.
std::string RomanByPairs(unsigned n) {
  // The order carries the method: a pair such as 900 has to come before 500, or 994 would start
  // with "D". As it stands, 994 gives CM, then 94 gives XC, then 4 gives IV.
  static const struct {
    unsigned value;
    const char* symbols;
  } pairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
               {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string text;
  for (const auto& pair : pairs) {
    // A pair is used as often as it fits, so thousands simply repeat "M", and 0 passes through
    // every pair without adding anything.
    for (; n >= pair.value; n -= pair.value) text += pair.symbols;
  }
  return text;
}

TEST(RomanStrTest, AgreesWithTheSubtractivePairsUpTo3999) {
  for (unsigned n = 0; n <= 3999; ++n) ASSERT_EQ(RomanStr(static_cast<uint16_t>(n)), RomanByPairs(n)) << n;
}

TEST(RomanStrTest, Table) {
  // The text is a std::string because the last row is put together at run time: 65535 is 65
  // thousands and 535, which is D, XXX and V. This row and 4000 lie beyond the range compared with
  // RomanByPairs.
  struct Case {
    uint16_t value;
    std::string text;
  } cases[] = {
      {0, ""},       {4, "IV"},           {9, "IX"},          {40, "XL"},   {900, "CM"},
      {994, "CMXCIV"}, {999, "CMXCIX"}, {1988, "MCMLXXXVIII"}, {4000, "MMMM"},
      {65535, std::string(65, 'M') + "DXXXV"},
  };
  for (const Case& c : cases) EXPECT_EQ(RomanStr(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace toolbox
