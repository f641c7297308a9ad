// The Win32 console set up on the process's own standard handles, swapped for the
// test: redirected output goes out as the bytes written; unusable handles are reported.
// The tests of the console API itself (Win32ScreenTest) need a real console and run
// in one of their own under tmux (see tests/CMakeLists.txt); elsewhere they skip.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/console.h"
#include "platform/virtual/console.h"
#include "platform/win32/windows_api.h"
#include "tests/support/scoped_console.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using KeptConsole = testing_support::ScopedVirtualConsole;

// Points one standard handle elsewhere for the object's life. The console slot gets a
// spare virtual console meanwhile (the test's system console replaces it), so the one
// in use before comes back after.
class SwappedStdHandle {
 public:
  SwappedStdHandle(DWORD which, HANDLE handle) : which_(which), saved_(GetStdHandle(which)) {
    SetStdHandle(which, handle);
  }
  ~SwappedStdHandle() { SetStdHandle(which_, saved_); }

 private:
  DWORD which_;
  HANDLE saved_;
};

win32::ScopedHandle CreateForWriting(const std::string& path) {
  return win32::ScopedHandle(
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(Win32ConsoleTest, RedirectedOutputIsTheBytesAsWrittenWithPositionsTracked) {
  ScopedTempDir dir;
  const std::string path = dir / "out.txt";
  {
    win32::ScopedHandle file = CreateForWriting(path);
    ASSERT_TRUE(file.valid());
    KeptConsole keep;
    SwappedStdHandle out(STD_OUTPUT_HANDLE, file.get());
    ASSERT_TRUE(SetupSystemConsole());
    Console& console = TheConsole();
    EXPECT_EQ(console.Width(), 80);
    EXPECT_EQ(console.CursorColumn(), 1);
    console.Write("abc");
    EXPECT_EQ(console.CursorColumn(), 4);
    console.SetAttribute(0x1E);  // colours and positions put no bytes into the stream
    console.MoveCursor(10, 3);
    EXPECT_EQ(console.CursorColumn(), 10);
    console.WriteLine("");
    console.Write(std::string("lf\nonly\r\n\x1a\xff\x00\x81\x07\x08", 15));
    EXPECT_TRUE(console.Flush());
  }
  // No text-mode translation: a lone LF stays alone and CR LF is not doubled.
  EXPECT_EQ(ReadFile(path), std::string("abc\r\nlf\nonly\r\n\x1a\xff\x00\x81\x07\x08", 20));
}

TEST(Win32ConsoleTest, AnUnusableStandardOutputIsReportedOnStandardError) {
  const HANDLE never_opened = reinterpret_cast<HANDLE>(0x3FFFFC);
  for (const HANDLE bad : {HANDLE{nullptr}, INVALID_HANDLE_VALUE, never_opened}) {
    ScopedTempDir dir;
    const std::string err_path = dir / "err.txt";
    {
      win32::ScopedHandle err_file = CreateForWriting(err_path);
      KeptConsole keep;
      SwappedStdHandle err(STD_ERROR_HANDLE, err_file.get());
      SwappedStdHandle out(STD_OUTPUT_HANDLE, bad);
      EXPECT_FALSE(SetupSystemConsole()) << bad;
    }
    EXPECT_EQ(ReadFile(err_path), "No way to get the console handle\r\n") << bad;
  }
}

// --- With a real console ------------------------------------------------------------

// A fresh 80x25 screen buffer of the console as standard output, with the system
// console set up on it.
class Win32ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer_.Reset(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr));
    if (!buffer_.valid()) GTEST_SKIP() << "no console (these tests run in one of their own, under tmux)";
    SetConsoleScreenBufferSize(buffer_.get(), COORD{80, 25});
    const SMALL_RECT whole{0, 0, 79, 24};
    SetConsoleWindowInfo(buffer_.get(), TRUE, &whole);
    DWORD done = 0;
    FillConsoleOutputCharacterA(buffer_.get(), ' ', 80 * 25, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(buffer_.get(), 0x07, 80 * 25, COORD{0, 0}, &done);
    SetConsoleTextAttribute(buffer_.get(), 0x07);
    SetConsoleCursorPosition(buffer_.get(), COORD{0, 0});
    out_ = std::make_unique<SwappedStdHandle>(STD_OUTPUT_HANDLE, buffer_.get());
    ASSERT_TRUE(SetupSystemConsole());
  }
  void TearDown() override { out_.reset(); }

  std::string Row(int row) {
    char text[80];
    DWORD got = 0;
    ReadConsoleOutputCharacterA(buffer_.get(), text, 80, COORD{0, static_cast<SHORT>(row - 1)}, &got);
    std::string line(text, got);
    return line.erase(line.find_last_not_of(' ') + 1);
  }

  KeptConsole keep_;
  win32::ScopedHandle buffer_;
  std::unique_ptr<SwappedStdHandle> out_;
};

TEST_F(Win32ScreenTest, TheConsoleStartsWithTheBuffersSizeCursorAndAttribute) {
  EXPECT_EQ(TheConsole().Width(), 80);
  int left, top, right, bottom;
  TheConsole().Window(left, top, right, bottom);
  EXPECT_EQ((std::vector<int>{left, top, right, bottom}), (std::vector<int>{1, 1, 80, 25}));
  EXPECT_EQ(TheConsole().CursorColumn(), 1);
  EXPECT_EQ(TheConsole().Attribute(), 0x07);
  TheConsole().Write("Hello");
  EXPECT_EQ(Row(1), "Hello");
  EXPECT_EQ(TheConsole().CursorColumn(), 6);
}

// The same operations on the console and on the cell model of the virtual console
// leave the same cells, cursor and attribute: the rules hold on both.
TEST_F(Win32ScreenTest, WritesFollowTheRulesOfTheCellModel) {
  const std::function<void(Console&)> steps[] = {
      [](Console& c) { c.Write("Hello, world\r\n"); },
      [](Console& c) { c.Write("lf\nkeeps the column\r\n"); },
      [](Console& c) { c.SetAttribute(0x1E); c.Write("yellow on blue"); },
      [](Console& c) { c.SetForeground(12); c.Write(" red"); c.NormalColors(); },
      [](Console& c) { c.MoveCursor(75, 3); c.Write("wraps past the edge"); },
      [](Console& c) { c.Write("ab\b\bX\a"); },
      // Every byte but 7, 8, 10 and 13 is a cell: no tab expansion, no escape sequence.
      [](Console& c) { c.MoveCursor(1, 5); c.Write(std::string("tab\t| esc\x1b[2J nul\0 del\x7f \x01\x1a", 26)); },
      [](Console& c) { c.MoveCursor(79, 6); c.Write("\t\t\t"); },
      [](Console& c) { c.MoveCursor(1, 7); c.Write("\b|"); },
      [](Console& c) { c.MoveCursor(75, 8); c.Write("edge!\r\n"); },
      [](Console& c) { c.MoveCursor(81, 1); c.MoveCursor(1, 26); c.MoveCursor(0, 3); },
      [](Console& c) { c.SetWindow(11, 10, 20, 12); },
      [](Console& c) { c.SetAttribute(0x2F); c.Write("0123456789abcdefghijklmnopqrstuvwxyz"); },
      [](Console& c) { c.Write("\r\nend\b\b"); c.MoveCursor(11, 1); c.MoveCursor(4, 2); },
      [](Console& c) { c.NormalColors(); c.SetWindow(1, 1, 80, 25); },
      [](Console& c) { c.MoveCursor(70, 25); c.Write("bottom line\r\nafter the scroll"); },
  };
  VirtualConsole model;
  int step = 0;
  for (const auto& apply : steps) {
    ++step;
    apply(TheConsole());
    apply(model);
    EXPECT_EQ(TheConsole().CursorColumn(), model.CursorColumn()) << "step " << step;
    EXPECT_EQ(TheConsole().CursorRow(), model.CursorRow()) << "step " << step;
    EXPECT_EQ(TheConsole().Attribute(), model.Attribute()) << "step " << step;
    const ScreenImage real = TheConsole().ReadImage(), expected = model.ReadImage();
    for (int row = 1; row <= kImageRows; ++row)
      for (int col = 1; col <= kImageColumns; ++col) {
        const Cell a = real[(row - 1) * kImageColumns + col - 1], b = expected[(row - 1) * kImageColumns + col - 1];
        ASSERT_TRUE(a == b) << "step " << step << ", cell " << col << "," << row << ": '" << a.ch << "'/" << int(a.attr)
                            << " against '" << b.ch << "'/" << int(b.attr);
      }
  }
  EXPECT_EQ(Row(25), "after the scroll");
}

TEST_F(Win32ScreenTest, TheScreenImageComesBackAsWritten) {
  ScreenImage image;
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = Cell{static_cast<uint8_t>(32 + i % 224), static_cast<uint8_t>(i % 128)};
  TheConsole().WriteImage(image);
  EXPECT_TRUE(TheConsole().ReadImage() == image);
  WORD attr = 0;
  DWORD got = 0;
  ReadConsoleOutputAttribute(buffer_.get(), &attr, 1, COORD{5, 1}, &got);
  EXPECT_EQ(attr, (80 + 5) % 128);
}

TEST_F(Win32ScreenTest, KeysComeAsOneByteOrAsZeroAndTheDosKeyCode) {
  win32::ScopedHandle in(CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(in.valid());
  FlushConsoleInputBuffer(in.get());
  const auto key = [](WORD vk, WORD scan, char ch, DWORD state, bool down = true) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.wVirtualScanCode = scan;
    r.Event.KeyEvent.uChar.AsciiChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
  };
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  const INPUT_RECORD events[] = {
      key(VK_SHIFT, 42, 0, SHIFT_PRESSED),       // a modifier alone is no key
      mouse,
      key('A', 30, 'a', 0),
      key('A', 30, 'a', 0, false),               // releases are no keys
      key(VK_F1, 59, 0, 0),
      key(VK_UP, 72, 0, LEFT_CTRL_PRESSED),
      key('X', 45, 'x', LEFT_ALT_PRESSED),
      key(VK_RETURN, 28, '\r', 0),
      key(VK_CONTROL, 29, 0, LEFT_CTRL_PRESSED),
  };
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(in.get(), events, static_cast<DWORD>(std::size(events)), &written));
  Console& console = TheConsole();
  EXPECT_TRUE(console.KeyAvailable());
  std::vector<int> keys;
  for (int i = 0; i < 8; ++i) keys.push_back(console.ReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', 0, 59, 0, 141, 0, 45, 13}));
  EXPECT_FALSE(console.KeyAvailable());  // only the lone Ctrl was left
}

TEST_F(Win32ScreenTest, TheReadLineEchoesAndEditsAsTyped) {
  win32::ScopedHandle in(CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(in.valid());
  FlushConsoleInputBuffer(in.get());
  std::vector<INPUT_RECORD> events;
  const auto type = [&](WORD vk, char ch) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = TRUE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.AsciiChar = ch;
    events.push_back(r);
  };
  for (const char c : std::string("abc")) type(static_cast<WORD>('A' + c - 'a'), c);
  type(VK_BACK, '\b');
  type(VK_F1, 0);         // no character
  type(VK_ESCAPE, 27);    // clears the line
  type('X', 'x');
  type('Y', 'y');
  type(VK_RETURN, '\r');
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(in.get(), events.data(), static_cast<DWORD>(events.size()), &written));
  TheConsole().Write("> ");
  std::string line;
  ASSERT_TRUE(TheConsole().ReadLine(line, 255));
  EXPECT_EQ(line, "xy");
  EXPECT_EQ(Row(1), "> xy");
  EXPECT_EQ(TheConsole().CursorRow(), 2);
  EXPECT_EQ(TheConsole().CursorColumn(), 1);
}

TEST_F(Win32ScreenTest, AConsoleWithoutScreenInformationIsReported) {
  win32::ScopedHandle in(CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  ScopedTempDir dir;
  const std::string err_path = dir / "err.txt";
  {
    win32::ScopedHandle err_file = CreateForWriting(err_path);
    SwappedStdHandle err(STD_ERROR_HANDLE, err_file.get());
    SwappedStdHandle out(STD_OUTPUT_HANDLE, in.get());  // a console handle, but no screen
    EXPECT_FALSE(SetupSystemConsole());
  }
  EXPECT_EQ(ReadFile(err_path), "No way to get console screen buffer info\r\n");
}

}  // namespace
}  // namespace platform
