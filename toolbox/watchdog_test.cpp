/*
 * Checks the error texts, the address format, the version test and the two screens against literal
 * expected values. The pure functions are driven from tables, so a failure prints the code or
 * version that caused it. The screen tests install a virtual console first, queue input if they
 * need it, call the screen function and then read back rows, attributes, raw output and consumed
 * keys. They call the variants that return, because the ones that end the process would take the
 * test run with them.
 */
#include "toolbox/watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/virtual/console.h"
#include "tests/support/test_support.h"

namespace toolbox {
namespace {

// The table probes the edges of each group and the gaps between them: 14 lies inside 2-18 yet has
// no text of its own, and 99 and 107 enclose the 100-106 group. 258 is 0x0102, so its low byte 2
// selects "File not found.".
TEST(DosErrorText, TextsByTheLowByte) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2, "File not found."},
      {3, "Path not found."},
      {4, "Too many open files (no handles left)."},
      {5, "File Access denied."},
      {6, "Invalid handle."},
      {7, "Memory control blocks destroyed"},
      {8, "Insufficient memory"},
      {9, "Invalid memory block address."},
      {10, "Invalid environment."},
      {11, "Invalid format."},
      {12, "Invalid access code mode."},
      {13, "Invalid data."},
      {15, "Invalid drive was specified."},
      {16, "Attempt to remove current directory."},
      {17, "Not same device, can not rename."},
      {18, "No more files."},
      {100, "File Access denied."},
      {103, "File Access denied."},
      {106, "File Access denied."},
      {258, "File not found."},  // only the low byte counts
      {0, "Unknwon error! (DOS 5.0 or higher?)"},
      {1, "Unknwon error! (DOS 5.0 or higher?)"},
      {14, "Unknwon error! (DOS 5.0 or higher?)"},
      {19, "Unknwon error! (DOS 5.0 or higher?)"},
      {99, "Unknwon error! (DOS 5.0 or higher?)"},
      {107, "Unknwon error! (DOS 5.0 or higher?)"},
      {255, "Unknwon error! (DOS 5.0 or higher?)"},
      {0x1364, "File Access denied."},  // low byte 100
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorText(static_cast<uint16_t>(c.code)), c.text) << c.code;
}

// Up to 18 the expected texts are those of DosErrorText, including its fallback for 14. From 19 on
// they differ: 100 is "Disk read error!" here but "File Access denied." there. The code must be
// compared at full width, since 300 has the low byte 44, which would otherwise land in the 19-99
// group.
TEST(RuntimeErrorText, TextsByCodeGroup) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {4, "Too many open files (no handles left)."},
      {8, "Insufficient memory"},
      {14, "Unknwon error! (DOS 5.0 or higher?)"},
      {18, "No more files."},
      {19, "Unknown DOS error!"},
      {99, "Unknown DOS error!"},
      {100, "Disk read error!"},
      {101, "Disk write error!"},
      {102, "File is not assigned!"},
      {103, "File is not open!"},
      {104, "File is not open for input!"},
      {105, "File is not open for output!"},
      {106, "Invalid numeric format!"},
      {107, "Unknown File error!"},
      {149, "Unknown File error!"},
      {150, "Disk is write protected!"},
      {151, "Unknown Unit!"},
      {152, "Drive is not ready!"},
      {153, "Unknown Dos-Command!"},
      {154, "Crosscheck error in data!"},
      {155, "Unknown Fatal error!"},
      {156, "Disk seek error!"},
      {157, "Unknown media type!"},
      {158, "Can`t find sector"},
      {159, "Printer is out of paper!"},
      {160, "Disk write fault"},
      {161, "Disk read fault!"},
      {162, "Undefinded Hardware failure!"},
      {163, "Unknown Critical Error!"},
      {199, "Unknown Critical Error!"},
      {200, "Division by zero!"},
      {201, "Range check error!"},
      {202, "Stack overflow error!"},
      {203, "Heap overflow error! Not enough memory!"},
      {204, "Invalid pointer operation!"},
      {205, "Floating point error!"},
      {207, "Floating point error!"},
      {208, "Overlay manager is not installed!"},
      {209, "Overlay file read error - File is damaged!"},
      {210, "Object error!"},
      {214, "Object error!"},
      {215, "Unknown Fatal error!"},
      {216, "Unknown Fatal error!"},
      {254, "Unknown Fatal error!"},
      {256, "Unknown Fatal error!"},
      {300, "Unknown Fatal error!"},  // not the text of its low byte
      {65535, "Unknown Fatal error!"},
  };
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorText(static_cast<uint16_t>(c.code)), c.text) << c.code;
}

// Both halves are padded with zeros to four digits. The split is a plain 16-bit one: 0x00412B3C
// gives 0x0041 and 0x2B3C.
TEST(Addresses, SegmentAndOffsetOfFourDigitsEach) {
  EXPECT_EQ(SegOfsStr(0x001FABCD), "001F:ABCD");
  EXPECT_EQ(SegOfsStr(0xFFFFFFFF), "FFFF:FFFF");
  EXPECT_EQ(SegOfsStr(0), "0000:0000");
  EXPECT_EQ(SegOfsStr(0x00010000), "0001:0000");
  EXPECT_EQ(PtrStr(nullptr), "0000:0000");
  // The pointer is made from a number only to be formatted; nothing may dereference it.
  EXPECT_EQ(PtrStr(reinterpret_cast<const void*>(uintptr_t{0x00412B3C})), "0041:2B3C");
}

// Version 3 is the only major number for which the minor counts: 21 passes, 20 and 29 fail, and 30
// and up pass. 4.0 passes although its minor is below 30, and 2.99 fails although its minor is
// above it.
TEST(CheckOsVersion, AcceptsThreeTwentyOneAndThreeThirtyOn) {
  struct Case {
    // Kept as int because a uint8_t streamed into the failure message would print as a character,
    // not a number.
    int major, minor;
    bool accepted;
  } cases[] = {{3, 21, true},  {3, 30, true},  {3, 20, false}, {3, 29, false}, {3, 31, true},
               {4, 0, true},   {10, 0, true},  {2, 99, false}, {0, 0, false},  {255, 255, true}};
  for (const auto& c : cases)
    EXPECT_EQ(OsVersionAccepted(static_cast<uint8_t>(c.major), static_cast<uint8_t>(c.minor)), c.accepted)
        << c.major << "." << c.minor;
}

TEST(CheckOsVersion, ReturnsOnTheSystemWeRunOn) {
  // A refused version would end the whole test process with exit code 1, so coming back from this
  // call is the result being tested.
  CheckOsVersion();  // any system this builds for is past 3.30
  SUCCEED();
}

// Puts a virtual console with a given attribute in place for one test.
class OnVirtualConsole : public testing::Test {
 protected:
  // Each test must call this before touching console_, because the starting attribute differs from
  // test to test.
  void SetUpConsole(uint8_t attr) {
    scoped_.emplace(80, 25, attr);
    console_ = &**scoped_;
  }
  // Optional, so that construction can wait for the attribute; the console goes away with the
  // fixture at the end of the test.
  std::optional<platform::ScopedVirtualConsole> scoped_;
  // Not owned: it points into scoped_ and is null until SetUpConsole has run.
  platform::VirtualConsole* console_ = nullptr;
};

using WatchdogReport = OnVirtualConsole;

TEST_F(WatchdogReport, ScreenTextColoursAndTheWaitForEnter) {
  // Blink, blue background, yellow text: the report keeps the background only.
  SetUpConsole(0x9E);
  // Queued before the call, as the report reads its line before it returns.
  console_->QueueKeys("typed\rleft over");
  ShowWatchdogReport(200, 0x00412B3C);

  const platform::CellModel& m = console_->model();
  EXPECT_EQ(m.RowText(1), "");
  EXPECT_EQ(m.RowText(2), "Runtime-Watchdog: Runtime Error 200 at 0041:2B3C");
  EXPECT_EQ(m.RowText(3), "");
  EXPECT_EQ(m.RowText(4), "Type of error: Division by zero!");
  EXPECT_EQ(m.RowText(5), "");
  // The heap figures vary from run to run, so only their shape is compared.
  EXPECT_TRUE(testing_support::MatchesShape(m.RowText(6), "Heap origin at      : ${hex4}:{hex4}")) << m.RowText(6);
  EXPECT_TRUE(testing_support::MatchesShape(m.RowText(7), "Heap pointer at     : ${hex4}:{hex4}")) << m.RowText(7);
  EXPECT_TRUE(testing_support::MatchesShape(m.RowText(8), "Max. free memory    : #{digits} Bytes")) << m.RowText(8);
  EXPECT_EQ(m.RowText(9), "");
  // The prompt leaves the cursor behind it, so the echo follows on the same row.
  EXPECT_EQ(m.RowText(10), "Hit the [ENTER] key to quit to system.typed");
  EXPECT_EQ(m.RowText(11), "");
  EXPECT_EQ(m.CursorRow(), 12);

  EXPECT_EQ(console_->text_modes(), std::vector<int>{3});
  // From 0x9E only the background 0x10 survives: 0x10 + 0x0F for the report, 0x10 + 0x0D for the
  // typed echo, then plain 0x07. The extra parentheses keep the macro from splitting the list at
  // its commas.
  EXPECT_EQ(console_->attributes_set(), (std::vector<uint8_t>{0x1F, 0x1D, 0x07}));
  EXPECT_EQ(m.At(1, 2).attr, 0x1F);
  EXPECT_EQ(m.At(1, 10).attr, 0x1F);
  // The prompt is 38 characters long, so column 39 holds the first echoed one.
  EXPECT_EQ(m.At(39, 10).attr, 0x1D);  // what the user typed
  EXPECT_EQ(m.attr(), 0x07);
  // Exactly one line was taken from the input.
  EXPECT_EQ(console_->keys_read(), 6);
}

// No keys are queued, so the read meets the end of input at once. The report must still finish and
// restore 0x07.
TEST_F(WatchdogReport, EndOfInputEndsTheWait) {
  SetUpConsole(0x07);
  ShowWatchdogReport(4, 0);
  EXPECT_EQ(console_->model().RowText(2), "Runtime-Watchdog: Runtime Error 4 at 0000:0000");
  EXPECT_EQ(console_->model().RowText(4), "Type of error: Too many open files (no handles left).");
  EXPECT_EQ(console_->model().RowText(10), "Hit the [ENTER] key to quit to system.");
  EXPECT_EQ(console_->attributes_set(), (std::vector<uint8_t>{0x0F, 0x0D, 0x07}));
}

using OutOfMemoryScreen = OnVirtualConsole;

// Unlike the report, this screen drops the old background and does not go back to 0x07 afterwards.
TEST_F(OutOfMemoryScreen, WhiteOnBlackAndLeftThat) {
  SetUpConsole(0x9E);
  ShowOutOfMemoryScreen("Loader.Ovl");
  // The raw output is compared because the bell and the exact line ends would not show in the row
  // texts.
  const std::string& out = console_->output();
  EXPECT_TRUE(testing_support::MatchesShape(out, "\r\n"
                                                 "Runtime error found in modul: Loader.Ovl\x07\r\n"
                                                 "Error: Not enough memory to start this program properly!\r\n"
                                                 "I can only access {digits} bytes from total {digits} bytes.\r\n"
                                                 "\r\n"
                                                 "Laufzeitfehler: Nicht gen\x81gend Arbeitsspeicher vorhanden!\r\n"
                                                 "Entfernen Sie bitte einige speicherresidente Programme!\r\n"
                                                 "Tip: Notfalls MS-DOS 6.xx/Novell DOS mit [F5] nackt booten!\r\n"))
      << out;
  EXPECT_EQ(console_->text_modes(), std::vector<int>{3});
  EXPECT_EQ(console_->attributes_set(), std::vector<uint8_t>{0x0F});
  EXPECT_EQ(console_->model().attr(), 0x0F);
}

// The name has 250 + 4 = 254 characters, and the 30 characters before it bring the line to 284,
// more than one Str255 can hold. The name's end and the bell therefore survive only if the line is
// not assembled in a single Str255.
TEST_F(OutOfMemoryScreen, ALongModuleNameKeepsItsEndAndTheBell) {
  SetUpConsole(0x07);
  const std::string module = std::string(250, 'm') + ".END";  // cut to 255 by Str255
  ShowOutOfMemoryScreen(Str255(module));
  const std::string expected = "\r\nRuntime error found in modul: " + module.substr(0, 255) + "\x07\r\n";
  EXPECT_EQ(console_->output().substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace toolbox
