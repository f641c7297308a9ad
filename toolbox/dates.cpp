#include "toolbox/dates.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/clock.h"
#include "toolbox/strings.h"

namespace toolbox {

const std::array<std::string_view, 10> OnesWords = {
    "", "ein", "zwei", "drei", "vier", "f\x81nf", "sechs", "sieben", "acht", "neun"};
const std::array<std::string_view, 10> TensWords = {
    "", "zehn", "zwanzig", "drei\xE1ig", "vierzig", "f\x81nfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
const std::array<std::string_view, 10> TeenWords = {
    "zehn", "elf", "zw\x94lf", "dreizehn", "vierzehn", "f\x81nfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
const std::array<std::string_view, 13> MonthNames = {
    "", "Jan.", "Feb.", "M\x84rz", "April", "Mai", "Juni", "Juli", "Aug.", "Sep.", "Okt.", "Nov.", "Dez."};

namespace {

constexpr std::string_view kWeekdayLetters = "SoMoDiMiDoFrSa";

// "0" and the digit below 10, the decimal text from 10 up.
std::string TwoDigits(long long value) {
  std::string text = std::to_string(value);
  return value >= 0 && value < 10 ? "0" + text : text;
}

std::string RightAligned(std::string text, std::size_t columns) {
  if (text.size() < columns) text.insert(0, columns - text.size(), ' ');
  return text;
}

// The digits (no sign) with "." between groups of three, counted from the right.
std::string GroupDigits(std::string_view digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

// The decimal text of a whole-numbered double, every digit exact however large.
std::string WholeNumberText(double whole) {
  char buffer[400];  // the largest double has 309 digits
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

DateTimeRec FieldsOf(const platform::ClockReading& r) {
  return DateTimeRec{r.year, r.month, r.day, r.hour, r.minute, r.second};
}

// A digit in the Roman manner, with the symbols for one, five and ten of its place.
void AppendRomanDigit(std::string& text, unsigned digit, char one, char five, char ten) {
  if (digit == 9) {
    text += one;
    text += ten;
  } else if (digit == 4) {
    text += one;
    text += five;
  } else {
    if (digit >= 5) text += five;
    text.append(digit % 5, one);
  }
}

}  // namespace

uint32_t PackDateTime(const DateTimeRec& dt) {
  // Unsigned arithmetic wraps, so a year before 1980 or a field beyond its range
  // carries into the bits above it instead of being cut off.
  return uint32_t{dt.sec} / 2 + uint32_t{dt.min} * 32 + uint32_t{dt.hour} * 2048 + uint32_t{dt.day} * 65536 +
         (uint32_t{dt.month} << 21) + ((uint32_t{dt.year} - 1980) << 25);
}

DateTimeRec UnpackDateTime(uint32_t packed) {
  DateTimeRec dt;
  dt.sec = static_cast<uint16_t>((packed & 0x1F) * 2);
  dt.min = static_cast<uint16_t>((packed >> 5) & 0x3F);
  dt.hour = static_cast<uint16_t>((packed >> 11) & 0x1F);
  dt.day = static_cast<uint16_t>((packed >> 16) & 0x1F);
  dt.month = static_cast<uint16_t>((packed >> 21) & 0x0F);
  dt.year = static_cast<uint16_t>((packed >> 25) + 1980);
  return dt;
}

Str255 DateStr() {
  const platform::ClockReading now = platform::ReadClock();
  return Str255(TwoDigits(now.day) + "." + TwoDigits(now.month) + "." + std::to_string(now.year));
}

Str255 LongDateStr() {
  const platform::ClockReading now = platform::ReadClock();
  const std::string_view letters = now.weekday < 7 ? kWeekdayLetters.substr(2u * now.weekday, 2) : "";
  const std::string_view month = now.month < MonthNames.size() ? MonthNames[now.month] : "";
  return Str255(std::string(letters) + " " + RightAligned(std::to_string(now.day), 2) + ". " + std::string(month) +
                " " + std::to_string(now.year));
}

Str255 TimeStr() { return PackedTimeStr(PackedNow()); }

PackedDateTime PackedNow() { return PackDateTime(FieldsOf(platform::ReadClock())); }

Str255 PackedDateStr(PackedDateTime packed) {
  const DateTimeRec dt = UnpackDateTime(packed);
  return Str255(TwoDigits(dt.day) + "." + TwoDigits(dt.month) + "." + TwoDigits(dt.year));
}

Str255 PackedTimeStr(PackedDateTime packed) {
  const DateTimeRec dt = UnpackDateTime(packed);
  return Str255(TwoDigits(dt.hour) + ":" + TwoDigits(dt.min) + ":" + TwoDigits(dt.sec));
}

double SecondsSinceMidnight() {
  const platform::ClockReading now = platform::ReadClock();
  // The thousandth keeps a truncation of the hundredths (DurationStr) from losing one.
  const double fraction = now.hundredths != 0 ? (now.hundredths + 0.001) / 100 : 0.0;
  const double seconds = now.second + fraction;
  return seconds + now.minute * 60 + now.hour * 3600;
}

Str255 DurationStr(double seconds) {
  // The whole seconds are counted in 64 bits; from 2^63 on (or not a number) no count
  // holds them, and no text is better than a wrong one.
  const double length = std::fabs(seconds);
  if (!(length < 9223372036854775808.0)) return Str255();
  const double whole = std::trunc(length);
  const auto count = static_cast<int64_t>(whole);
  const auto hundredths = static_cast<int64_t>((length - whole) * 100);
  const std::string text = TwoDigits(count / 60) + ":" + TwoDigits(count % 60) + "." + TwoDigits(hundredths);
  // What is cut to zero has no sign.
  return Str255(seconds < 0 && (count != 0 || hundredths != 0) ? "-" + text : text);
}

Str255 GroupedIntStr(int16_t value) { return RemoveSpaces(GroupedLongStr(value)); }

Str255 GroupedLongStr(int32_t value) {
  if (value < 1000) return Str255(RightAligned(std::to_string(value), 3));
  return Str255(GroupDigits(std::to_string(value)));
}

Str255 GroupedRealStr(double value) {
  if (!std::isfinite(value)) return Str255();
  if (value >= 1000) return Str255(GroupDigits(WholeNumberText(std::trunc(value))));
  double rounded = std::round(value);
  if (rounded == 0) rounded = 0;  // -0.4 rounds to -0, shown as 0
  return Str255(RightAligned(WholeNumberText(rounded), 3));
}

Str255 NumberWords(int32_t value, char ending) {
  if (value < 0) return Str255(std::to_string(value));
  if (value >= 100) return GroupedLongStr(value);
  if (value == 0) return Str255("kein") + std::string_view(&ending, 1);
  if (value == 1) return Str255(OnesWords[1]) + std::string_view(&ending, 1);
  if (value < 10) return Str255(OnesWords[value]);
  if (value < 20) return Str255(TeenWords[value - 10]);
  const int32_t units = value % 10;
  const int32_t tens = value / 10;
  if (units == 0) return Str255(TensWords[tens]);
  return Str255(OnesWords[units]) + "und" + TensWords[tens];
}

Str255 RomanStr(uint16_t value) {
  std::string text(value / 1000, 'M');
  value %= 1000;
  AppendRomanDigit(text, value / 100, 'C', 'D', 'M');
  AppendRomanDigit(text, value / 10 % 10, 'X', 'L', 'C');
  AppendRomanDigit(text, value % 10, 'I', 'V', 'X');
  return Str255(text);
}

}  // namespace toolbox
