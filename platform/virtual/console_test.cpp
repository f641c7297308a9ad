// The line editor every console shares, on the virtual console: keys in, the line
// kept and what the echo leaves on the screen.
#include "platform/virtual/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::string F1() { return std::string{'\0', 59}; }

TEST(EditLine, EnterBackspaceAndEscapeEditTheEchoedLine) {
  struct Case {
    const char* name;
    std::string keys;
    std::size_t limit;
    std::string line;
    std::string row;   // row 1 of the screen afterwards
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

}  // namespace
}  // namespace platform
