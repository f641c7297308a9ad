// The console's own operations, on the virtual console: the line editor (keys in, the
// line kept and what the echo leaves on the screen), the end of input, and on the
// system console of the test program the time a series of waits takes.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "platform/console/backend.h"
#include "platform/console/virtual/console.h"

namespace platform {
namespace {

std::string F1() { return std::string{'\0', 59}; }

// For each cell of row 1, the length of the UTF-8 character the model holds there.
std::string Characters(const VirtualConsole& console, int columns) {
  std::string digits;
  for (int col = 0; col < columns; ++col) digits += static_cast<char>('0' + console.model().RowCharacters(1)[col]);
  return digits;
}

TEST(EditLine, EnterBackspaceAndEscapeEditTheEchoedLine) {
  struct Case {
    const char* name;
    std::string keys;
    std::size_t limit;
    std::string line;
    std::string row;                        // row 1 of the screen afterwards
    std::string characters = "0000000000";  // the UTF-8 characters of its first 10 cells
  } cases[] = {
      {"typed and ended by Enter", "abc\r", 255, "abc", "> abc"},
      {"a line feed ends it too", "abc\n", 255, "abc", "> abc"},
      {"backspace removes the last character", "abx\bc\r", 255, "abc", "> abc"},
      {"backspace on an empty line does nothing", "\b\ba\r", 255, "a", "> a"},
      {"Escape clears the line and its echo", "wrong\x1bok\r", 255, "ok", "> ok"},
      {"a special key is no character", "a" + F1() + "b\r", 255, "ab", "> ab"},
      {"keys past the limit are ignored", "abcdef\b\r", 3, "ab", "> ab"},
      {"the bell key writes nothing", "a\x07" "b\r", 255, "ab", "> ab"},
      {"other control keys are characters", std::string("a\tb\x01\r"), 255, "a\tb\x01", "> a\tb\x01"},
      // A UTF-8 character typed (its bytes one after the other) is echoed and removed
      // as one.
      {"typed whole, shown as the character", "Gr\xC3\xBC\xC3\x9F" "e\r", 255, "Gr\xC3\xBC\xC3\x9F" "e",
       "> Gr\xC3\xBC\xC3\x9F" "e", "0000202000"},
      {"one backspace removes the whole character", "a\xC3\xBC\b\r", 255, "a", "> a", "0000000000"},
      {"and one more the letter before it", "ab\xE6\x97\xA5\b\bc\r", 255, "ac", "> ac", "0000000000"},
      {"four bytes, then a letter", "\xF0\x9F\x98\x80!\r", 255, "\xF0\x9F\x98\x80!", "> \xF0\x9F\x98\x80!", "0040000000"},
      {"a lead byte before a letter is a byte of its own", "\xC3x\b\r", 255, "\xC3", "> \xC3", "0000000000"},
      {"a cut character is bytes, each removed alone", "\xE6\x97" "z\b\b\r", 255, "\xE6", "> \xE6", "0000000000"},
      {"a character that does not fit whole is left out", "ab\xC3\xBC" "c\r", 3, "abc", "> abc", "0000000000"},
      {"Escape clears characters too", "\xC3\xBC\xC3\xBC\x1b" "ok\r", 255, "ok", "> ok", "0000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualConsole console(40, 5);
    console.Write("> ");
    console.QueueKeys(c.keys);
    std::string line;
    ASSERT_TRUE(console.ReadLine(line, c.limit));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(console.model().RowText(1), c.row);
    EXPECT_EQ(Characters(console, 10), c.characters);
    EXPECT_EQ(console.CursorColumn(), 1);  // Enter echoes a line end
    EXPECT_EQ(console.CursorRow(), 2);
    EXPECT_FALSE(console.KeyAvailable());
  }
}

TEST(EditLine, EditingFollowsTheEchoAcrossAWrapAndAScroll) {
  VirtualConsole console(80, 25);
  console.SetWindow(11, 3, 15, 5);  // 5 columns, 3 rows
  console.MoveCursor(1, 3);
  console.Write("> ");
  // The echo scrolls the window after "c" and after "h"; four backspaces go back over
  // the wrap, and the line end scrolls once more.
  console.QueueKeys("abcdefghijk\b\b\b\bX\r");
  std::string line;
  ASSERT_TRUE(console.ReadLine(line, 255));
  EXPECT_EQ(line, "abcdefgX");
  EXPECT_EQ(console.model().RowText(2), "");
  EXPECT_EQ(console.model().RowText(3), std::string(10, ' ') + "defgX");
  EXPECT_EQ(console.model().RowText(4), "");

  console.SetWindow(1, 1, 80, 25);
  console.MoveCursor(75, 10);
  console.QueueKeys("0123456789\x1b" "ok\r");  // Escape clears both rows of the echo
  ASSERT_TRUE(console.ReadLine(line, 255));
  EXPECT_EQ(line, "ok");
  EXPECT_EQ(console.model().RowText(10), std::string(74, ' ') + "ok");
  EXPECT_EQ(console.model().RowText(11), "");
}

TEST(EditLine, TheEndOfInputEndsTheLine) {
  VirtualConsole console;
  std::string line = "old";
  EXPECT_FALSE(console.ReadLine(line, 255));  // nothing at all
  EXPECT_EQ(line, "");
  console.QueueKeys("part");
  EXPECT_TRUE(console.ReadLine(line, 255));
  EXPECT_EQ(line, "part");
  EXPECT_EQ(console.model().RowText(1), "part");
}

// The end of input is no key: ReadKey gives 26 then and says so; a 26 in the keys is
// a key like any other.
TEST(ConsoleKeys, TheEndOfInputIsToldApartFromAKey26) {
  VirtualConsole console;
  console.QueueKeys("\x1a");
  EXPECT_EQ(console.ReadKey(), 26);
  EXPECT_FALSE(console.InputEnded());
  EXPECT_EQ(console.ReadKey(), 26);
  EXPECT_TRUE(console.InputEnded());
  console.QueueKeys("x");
  EXPECT_EQ(console.ReadKey(), 'x');
  EXPECT_FALSE(console.InputEnded());
}

// A series of waits, as the tones of a signal are timed, takes the sum of its waits:
// none is cut short, and the wake-ups of the waits do not add up. On the system
// console of the test program (its standard output is no terminal here), with a
// tone sounding and without.
TEST(ConsoleWaits, ASeriesOfWaitsTakesItsSum) {
  platform::ScopedVirtualConsole keep;
  ASSERT_TRUE(SetupSystemConsole());
  struct Case {
    const char* name;
    unsigned count, milliseconds, hertz;
  } cases[] = {
      {"twenty waits of 50 ms", 20, 50, 0},
      {"a thousand waits of 1 ms, as a sweep's", 1000, 1, 0},
      {"twenty waits of 50 ms with a tone", 20, 50, 440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console& console = TheConsole();
    // Apart from the series before: a wait right after another counts from its end.
    std::this_thread::sleep_for(WaitSeries::kSeriesSlack * 3);
    if (c.hertz != 0) console.ToneOn(c.hertz);
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < c.count; ++i) console.Wait(c.milliseconds);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    console.ToneOff();
    const double sum = c.count * c.milliseconds;
    RecordProperty(c.name, std::to_string(took) + " ms");
    EXPECT_GE(took, sum);
    EXPECT_LE(took, sum * 1.05) << "took " << took << " ms";
  }
}

}  // namespace
}  // namespace platform
