/*
 * Turns a fatal end of the program into a readable report. InstallWatchdog puts RuntimeWatchdog in
 * place as the exit routine and remembers the one it replaces in saved_exit_routine; when
 * RuntimeWatchdog runs, it either puts that one back silently or shows the report and halts with
 * 1. The rest are the error texts and address formats the report uses, and two checks that stop a
 * program for lack of memory or too old a system.
 */
#include "toolbox/watchdog.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/termination.h"
#include "toolbox/essentials.h"
#include "toolbox/strings.h"

namespace toolbox {
namespace {

// The exit routine that was current when the watchdog was installed.
platform::ExitRoutine saved_exit_routine = nullptr;

constexpr int kColorTextMode = 3;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kLightMagenta = 13;

Str255 Decimal(uint64_t n) { return Str255(std::to_string(n)); }

}  // namespace

void InstallWatchdog() {
  platform::CatchFaults();
  // Saving ourselves would hand the path back to the watchdog on every silent end,
  // and the process would never finish.
  if (platform::CurrentExitRoutine() == RuntimeWatchdog) return;
  // Must come before the next line, after which the current routine is the watchdog itself.
  saved_exit_routine = platform::CurrentExitRoutine();
  platform::SetExitRoutine(RuntimeWatchdog);
}

void RuntimeWatchdog() {
  const uint16_t code = platform::PendingExitCode();
  // Codes 0 to 3 and 255 end without a report: the earlier routine becomes current again and this
  // one returns.
  if (code <= 3 || code == 255) {
    platform::SetExitRoutine(saved_exit_routine);
    return;
  }
  ShowWatchdogReport(code, platform::ErrorAddress());
  // 1 lies in the silent range above, so if this routine ran again with that code, it would not
  // report a second time.
  Halt(1);
}

void ShowWatchdogReport(uint16_t code, uintptr_t address) {
  platform::Console& console = platform::TheConsole();
  // Read once, before the report writes anything, so all the heap lines show the same moment.
  const platform::HeapFigures heap = platform::ReadHeapFigures();
  console.TextMode(kColorTextMode);
  console.WriteLine("");
  console.SetForeground(kWhite);
  console.WriteLine((Str255("Runtime-Watchdog: Runtime Error ") + Decimal(code) + " at " +
                     PtrStr(reinterpret_cast<const void*>(address)))
                        .view());
  console.WriteLine("");
  console.WriteLine((Str255("Type of error: ") + RuntimeErrorText(code)).view());
  console.WriteLine("");
  console.WriteLine((Str255("Heap origin at      : $") + PtrStr(reinterpret_cast<const void*>(heap.origin))).view());
  console.WriteLine((Str255("Heap pointer at     : $") + PtrStr(reinterpret_cast<const void*>(heap.top))).view());
  console.WriteLine((Str255("Max. free memory    : #") + Decimal(heap.largest_free) + " Bytes").view());
  console.WriteLine("");
  console.Write("Hit the [ENTER] key to quit to system.");
  // What the user types shows in this colour.
  console.SetForeground(kLightMagenta);
  // The input is dropped; reading it only keeps the report on the screen until the user is done.
  std::string ignored;
  console.ReadLine(ignored, 255);
  console.WriteLine("");
  console.NormalColors();
}

Str255 DosErrorText(uint16_t code) {
  // Only the low byte counts, so 258 reads as 2, "File not found."
  const uint8_t low = code & 0xFF;
  // These codes have more precise texts in RuntimeErrorText, which passes only 4 to 18 on to this
  // function. A direct call with 103 gives "File Access denied.", while RuntimeErrorText gives
  // "File is not open!".
  if (low >= 100 && low <= 106) return "File Access denied.";
  switch (low) {
    case 2: return "File not found.";
    case 3: return "Path not found.";
    case 4: return "Too many open files (no handles left).";
    case 5: return "File Access denied.";
    case 6: return "Invalid handle.";
    case 7: return "Memory control blocks destroyed";
    case 8: return "Insufficient memory";
    case 9: return "Invalid memory block address.";
    case 10: return "Invalid environment.";
    case 11: return "Invalid format.";
    case 12: return "Invalid access code mode.";
    case 13: return "Invalid data.";
    case 15: return "Invalid drive was specified.";
    case 16: return "Attempt to remove current directory.";
    case 17: return "Not same device, can not rename.";
    case 18: return "No more files.";
    default: return "Unknwon error! (DOS 5.0 or higher?)";
  }
}

Str255 RuntimeErrorText(uint16_t code) {
  // 14 has no case in DosErrorText, so it comes back with the default text there.
  if (code >= 4 && code <= 18) return DosErrorText(code);
  if (code >= 19 && code <= 99) return "Unknown DOS error!";
  if (code >= 107 && code <= 149) return "Unknown File error!";
  if (code >= 163 && code <= 199) return "Unknown Critical Error!";
  if (code >= 205 && code <= 207) return "Floating point error!";
  if (code >= 210 && code <= 214) return "Object error!";
  // The ranges above and the cases here do not overlap, so a new single code inside one of those
  // ranges would have to be tested before it.
  switch (code) {
    case 100: return "Disk read error!";
    case 101: return "Disk write error!";
    case 102: return "File is not assigned!";
    case 103: return "File is not open!";
    case 104: return "File is not open for input!";
    case 105: return "File is not open for output!";
    case 106: return "Invalid numeric format!";
    case 150: return "Disk is write protected!";
    case 151: return "Unknown Unit!";
    case 152: return "Drive is not ready!";
    case 153: return "Unknown Dos-Command!";
    case 154: return "Crosscheck error in data!";
    case 156: return "Disk seek error!";
    case 157: return "Unknown media type!";
    case 158: return "Can`t find sector";
    case 159: return "Printer is out of paper!";
    case 160: return "Disk write fault";
    case 161: return "Disk read fault!";
    case 162: return "Undefinded Hardware failure!";
    case 200: return "Division by zero!";
    case 201: return "Range check error!";
    case 202: return "Stack overflow error!";
    case 203: return "Heap overflow error! Not enough memory!";
    case 204: return "Invalid pointer operation!";
    case 208: return "Overlay manager is not installed!";
    case 209: return "Overlay file read error - File is damaged!";
    default: return "Unknown Fatal error!";  // 155, 215 and above; 0-3 never get here
  }
}

// The two halves of the value as they stand, with no segment arithmetic: 0x12345678 gives
// "1234:5678".
Str255 SegOfsStr(uint32_t value) { return HexStr(value >> 16, 4) + ":" + HexStr(value & 0xFFFF, 4); }

Str255 PtrStr(const void* address) {
  // Keeps the low 32 bits only. In a 64-bit process the upper half of the address is dropped, so
  // 0x7FFF12345678 also shows as "1234:5678".
  return SegOfsStr(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)));
}

void ShowOutOfMemoryScreen(Str255 module) {
  platform::Console& console = platform::TheConsole();
  const platform::HeapFigures heap = platform::ReadHeapFigures();
  console.TextMode(kColorTextMode);
  console.SetAttribute(kWhite);
  console.WriteLine("");
  // In parts: a long module name keeps its end and the bell, as one text it would not.
  console.Write("Runtime error found in modul: ");
  console.Write(module.view());
  console.WriteLine("\x07");
  console.WriteLine("Error: Not enough memory to start this program properly!");
  console.WriteLine((Str255("I can only access ") + Decimal(heap.total_free) + " bytes from total " +
                     Decimal(heap.largest_free) + " bytes.")
                        .view());
  console.WriteLine("");
  // 0x81 is the u-umlaut in code page 437. The escape ends by itself, since g is not a hexadecimal
  // digit.
  console.WriteLine("Laufzeitfehler: Nicht gen\x81gend Arbeitsspeicher vorhanden!");
  console.WriteLine("Entfernen Sie bitte einige speicherresidente Programme!");
  console.WriteLine("Tip: Notfalls MS-DOS 6.xx/Novell DOS mit [F5] nackt booten!");
}

void HaltOutOfMemory(Str255 module) {
  ShowOutOfMemoryScreen(module);
  // 8 is also the code that DosErrorText words as "Insufficient memory".
  Halt(8);
}

bool OsVersionAccepted(uint8_t major, uint8_t minor) {
  // Version 3.30 becomes 330 and 5.0 becomes 500. 3.21 is let through as a single exception, while
  // 3.20 and 3.22 are refused.
  const int version = major * 100 + minor;
  return version >= 330 || version == 321;
}

void CheckOsVersion() {
  // Starting from 0 means that a version left unset counts as 0.0 and is refused.
  int major = 0, minor = 0;
  platform::OsVersion(major, minor);
  // Clamped before the cast, which would wrap: a major version of 256 would become 0 and be
  // refused, but clamped to 255 it passes.
  const auto clamp = [](int n) { return static_cast<uint8_t>(std::clamp(n, 0, 255)); };
  if (OsVersionAccepted(clamp(major), clamp(minor))) return;
  platform::TheConsole().WriteLine("This program requires MS-DOS 3.30 or above!\x07");
  Halt(1);
}

}  // namespace toolbox
