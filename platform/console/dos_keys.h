// The DOS key codes of the keys that arrive as two reads, 0 and then the code: one
// table for every keyboard backend (Win32 console events, POSIX terminal sequences).
#pragma once

#include <cstdint>

namespace platform {

enum class SpecialKey : uint8_t {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
};

struct DosKeyCodes {
  uint8_t plain, shift, ctrl, alt;
};

// Indexed by SpecialKey.
inline constexpr DosKeyCodes kDosKeyCodes[] = {
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},  {72, 72, 141, 152},  {73, 73, 132, 153},   {75, 75, 115, 155},
    {77, 77, 116, 157},  {79, 79, 117, 159},  {80, 80, 145, 160},   {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},
};

// Alt wins over Ctrl, Ctrl over Shift.
inline uint8_t DosKeyCode(SpecialKey key, bool shift, bool ctrl, bool alt) {
  const DosKeyCodes& k = kDosKeyCodes[static_cast<int>(key)];
  return alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain;
}

// Shift with Tab.
inline constexpr uint8_t kShiftTabCode = 15;

// The code of Alt with the key of scan code `scan`: the scan code itself, but 120-131
// for the digit row (scan codes 2-13) and 165 for Tab; 0 for no key.
inline uint8_t AltKeyCode(uint8_t scan) {
  if (scan >= 2 && scan <= 13) return static_cast<uint8_t>(scan + 118);
  if (scan == 15) return 165;
  return scan;
}

// The scan code of the key that types `c` on a US keyboard (with or without Shift);
// 0 for a character no single key types. Terminals send Alt with a key as Escape and
// the character, so this gives the key back.
inline uint8_t UsScanCode(uint8_t c) {
  constexpr const char* kRows[] = {
      "\x02" "1!", "\x03" "2@", "\x04" "3#", "\x05" "4$", "\x06" "5%", "\x07" "6^", "\x08" "7&", "\x09" "8*",
      "\x0a" "9(", "\x0b" "0)", "\x0c" "-_", "\x0d" "=+", "\x10" "qQ", "\x11" "wW", "\x12" "eE", "\x13" "rR",
      "\x14" "tT", "\x15" "yY", "\x16" "uU", "\x17" "iI", "\x18" "oO", "\x19" "pP", "\x1a" "[{", "\x1b" "]}",
      "\x1e" "aA", "\x1f" "sS", "\x20" "dD", "\x21" "fF", "\x22" "gG", "\x23" "hH", "\x24" "jJ", "\x25" "kK",
      "\x26" "lL", "\x27" ";:", "\x28" "'\"", "\x29" "`~", "\x2b" "\\|", "\x2c" "zZ", "\x2d" "xX", "\x2e" "cC",
      "\x2f" "vV", "\x30" "bB", "\x31" "nN", "\x32" "mM", "\x33" ",<", "\x34" ".>", "\x35" "/?",
  };
  for (const char* row : kRows)
    if (c != 0 && (static_cast<uint8_t>(row[1]) == c || static_cast<uint8_t>(row[2]) == c))
      return static_cast<uint8_t>(row[0]);
  switch (c) {
    case 8: case 127: return 14;  // Backspace
    case 9: return 15;     // Tab
    case 13: return 28;    // Enter
    default: return 0;
  }
}

}  // namespace platform
