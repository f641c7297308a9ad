// Dates, times and numbers in German: today's date and the time of day as texts, the
// packed date and time of MS-DOS file entries, seconds since midnight, durations,
// numbers grouped by "." in threes, number words from 0 to 99 and Roman numerals.
// Texts are in the console's OEM code page: a 132, o 148, u 129 (with umlaut), sharp
// s 225. The clock comes from the platform (platform/clock.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "toolbox/str255.h"

namespace toolbox {

// An unpacked date and time.
struct DateTimeRec {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t min = 0;
  uint16_t sec = 0;
  bool operator==(const DateTimeRec&) const = default;
};

// Date and time as in an MS-DOS directory entry: bits 0-4 the second divided by 2,
// 5-10 the minute, 11-15 the hour, 16-20 the day, 21-24 the month, 25-31 the year
// minus 1980.
using PackedDateTime = uint32_t;

// The six fields added into their places in wrapping 32-bit arithmetic, not masked:
// a field beyond its range carries into the fields above it, and the seconds lose
// their lowest bit.
uint32_t PackDateTime(const DateTimeRec& dt);
// Each field from its bits; the second comes back even, the year from 1980 to 2107.
DateTimeRec UnpackDateTime(uint32_t packed);

// Today as DD.MM.YYYY.
Str255 DateStr();
// Today with the two weekday letters and the month name: "Mo  5. M\x84rz 2001" (a day
// below 10 gets a blank in front, not a zero). A month outside 1-12 or a weekday
// outside 0-6, which no real clock gives, leaves its name out.
Str255 LongDateStr();
// The time of day as HH:MM:SS, the second rounded down to an even one, as packed.
Str255 TimeStr();
// Now, packed.
PackedDateTime PackedNow();
// The packed date as DD.MM.YYYY and the packed time as HH:MM:SS.
Str255 PackedDateStr(PackedDateTime packed);
Str255 PackedTimeStr(PackedDateTime packed);

// Seconds since midnight; hundredths h other than 0 add (h + 0.001) / 100.
double SecondsSinceMidnight();

// A duration as MM:SS.hh, the minutes not carried into hours (3600 gives 60:00.00) and
// written in full from 100 on; a negative duration gets "-" before the text of its
// length, unless that text is 00:00.00. The hundredths are cut, not rounded. The whole
// seconds are counted in 64 bits: from 2^63 seconds on, and for what is not a number,
// the empty text.
Str255 DurationStr(double seconds);

// Numbers with "." between groups of three digits. Below 1000, every negative number
// included, no grouping: GroupedLongStr right-aligns in three columns ("  7"),
// GroupedIntStr gives the bare digits ("7").
Str255 GroupedIntStr(int16_t value);
Str255 GroupedLongStr(int32_t value);
// From 1000 up the grouped whole part (4000.9 gives 4.000); below 1000 the number
// rounded, halves away from zero, right-aligned in three columns without a minus
// sign for a rounded zero (999.6 gives 1000, ungrouped). Not a number or an infinity:
// the empty text.
Str255 GroupedRealStr(double value);

// 0 to 99 in German words; the ending is put after "kein" (0) and "ein" (1) only
// ('e' gives keine, eine). From 100 up GroupedLongStr of the number, a negative
// number as its decimal text.
Str255 NumberWords(int32_t value, char ending);

// Roman numerals; every full thousand is one "M" (4000 gives MMMM), 0 the empty text.
Str255 RomanStr(uint16_t value);

// The word tables, indexed by a digit 1-9 (index 0 is empty).
extern const std::array<std::string_view, 10> OnesWords;
extern const std::array<std::string_view, 10> TensWords;
// 10 to 19, indexed by the number minus 10.
extern const std::array<std::string_view, 10> TeenWords;
// Indexed by the month 1-12 (index 0 is empty).
extern const std::array<std::string_view, 13> MonthNames;

}  // namespace toolbox
