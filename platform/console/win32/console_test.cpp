// The Win32 console set up on the process's own standard handles, swapped for the
// test: redirected output goes out as the bytes written, a UTF-8 text in the
// interpreter's code page; unusable handles are reported. The tests of the console API
// itself (Win32ScreenTest) need a real console and run in one of their own under tmux
// (see tests/CMakeLists.txt); elsewhere they skip. There the console's own cells, read
// with ReadConsoleOutputW, are compared with the cell model as a screen shows it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/cell_model.h"
#include "platform/console/console.h"
#include "platform/console/glyphs.h"
#include "platform/console/virtual/console.h"
#include "platform/utf8.h"
#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::ScopedTempDir;
using KeptConsole = platform::ScopedVirtualConsole;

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

// What the system console set up on a file as standard output writes there, after
// `write` has run on it.
std::string RedirectedOutput(const std::function<void(Console&)>& write) {
  ScopedTempDir dir;
  const std::string path = dir / "out.txt";
  {
    win32::ScopedHandle file = CreateForWriting(path);
    EXPECT_TRUE(file.valid());
    KeptConsole keep;
    SwappedStdHandle out(STD_OUTPUT_HANDLE, file.get());
    EXPECT_TRUE(SetupSystemConsole());
    write(TheConsole());
    EXPECT_TRUE(TheConsole().Flush());
  }
  return ReadFile(path).value_or("(no file)");
}

TEST(Win32ConsoleTest, RedirectedOutputIsTheBytesAsWrittenWithPositionsTracked) {
  const std::string out = RedirectedOutput([](Console& console) {
    EXPECT_EQ(console.Width(), 80);
    EXPECT_EQ(console.CursorColumn(), 1);
    console.Write("abc");
    EXPECT_EQ(console.CursorColumn(), 4);
    console.SetAttribute(0x1E);  // colours and positions put no bytes into the stream
    console.MoveCursor(10, 3);
    EXPECT_EQ(console.CursorColumn(), 10);
    console.WriteLine("");
    console.Write(std::string("lf\nonly\r\n\x1a\xff\x00\x81\x07\x08", 15));
  });
  // No text-mode translation: a lone LF stays alone and CR LF is not doubled.
  EXPECT_EQ(out, std::string("abc\r\nlf\nonly\r\n\x1a\xff\x00\x81\x07\x08", 20));
}

// A write that is UTF-8 as a whole with characters beyond ASCII (a name) goes out in
// the interpreter's code page, "?" for what it cannot hold and never a look-alike (ø
// is no o, € no E), as cmd.exe's messages in the same stream are; every other write
// is its bytes.
TEST(Win32ConsoleTest, RedirectedUtf8TextGoesOutInTheInterpretersCodePage) {
  const UINT code_page = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  if (code_page != 437) GTEST_SKIP() << "the rows are written for code page 437, this system's is " << code_page;
  struct Case {
    const char* name;
    std::string written, out;
  } cases[] = {
      {"letters the code page holds", "Caf\xC3\xA9 B\xC3\xA4nde", "Caf\x82 B\x84nde"},
      {"letters it does not hold are ?", "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.m3u", "????.m3u"},
      {"no look-alikes", "S\xC3\xB8ren \xE2\x82\xAC", "S?ren ?"},
      {"ASCII as it stands", "plain -> text  Res=0", "plain -> text  Res=0"},
      {"code page 437 bytes as they stand", "Gr\x81\xE1" "e \xB3\xDA", "Gr\x81\xE1" "e \xB3\xDA"},
      {"a text that is UTF-8 only in part is bytes", "Caf\xC3\xA9 \xFF", "Caf\xC3\xA9 \xFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RedirectedOutput([&](Console& console) { console.Write(c.written); }), c.out) << c.name;
  }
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

// A key-down event typing `unit`, as a keyboard gives it.
INPUT_RECORD KeyEvent(WORD vk, WORD scan, WCHAR unit, DWORD state = 0, bool down = true) {
  INPUT_RECORD r{};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualKeyCode = vk;
  r.Event.KeyEvent.wVirtualScanCode = scan;
  r.Event.KeyEvent.uChar.UnicodeChar = unit;
  r.Event.KeyEvent.dwControlKeyState = state;
  return r;
}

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
    FillConsoleOutputCharacterW(buffer_.get(), L' ', 80 * 25, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(buffer_.get(), 0x07, 80 * 25, COORD{0, 0}, &done);
    SetConsoleTextAttribute(buffer_.get(), 0x07);
    SetConsoleCursorPosition(buffer_.get(), COORD{0, 0});
    out_ = std::make_unique<SwappedStdHandle>(STD_OUTPUT_HANDLE, buffer_.get());
    ASSERT_TRUE(SetupSystemConsole());
  }
  void TearDown() override { out_.reset(); }

  // The console's row as UTF-8 text, trailing blanks removed.
  std::string Row(int row) {
    wchar_t text[80];
    DWORD got = 0;
    ReadConsoleOutputCharacterW(buffer_.get(), text, 80, COORD{0, static_cast<SHORT>(row - 1)}, &got);
    std::string line;
    for (DWORD i = 0; i < got; ++i) {
      const char32_t code = text[i];
      if (code < 0x80) {
        line += static_cast<char>(code);
      } else if (code < 0x800) {
        line += static_cast<char>(0xC0 | (code >> 6));
        line += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        line += static_cast<char>(0xE0 | (code >> 12));
        line += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (code & 0x3F));
      }
    }
    return line.erase(line.find_last_not_of(' ') + 1);
  }

  // Every cell of the console against `model` as a console shows it: each cell's
  // glyph or character, its attribute, a wide character's two halves. Empty when all
  // agree, else where they part first.
  std::string CompareWith(const CellModel& model) {
    std::vector<CHAR_INFO> cells(80 * 25);
    SMALL_RECT region{0, 0, 79, 24};
    if (!ReadConsoleOutputW(buffer_.get(), cells.data(), COORD{80, 25}, COORD{0, 0}, &region))
      return "the console's cells cannot be read";
    std::vector<ShownCell> shown;
    for (int row = 1; row <= 25; ++row) {
      ShowRow(model.RowCells(row), model.RowCharacters(row), 80, shown, ConsoleCellWidth);
      for (int col = 0; col < 80; ++col) {
        const CHAR_INFO& got = cells[(row - 1) * 80 + col];
        const std::string_view glyph = col > 0 && shown[col].width == 0 ? shown[col - 1].glyph() : shown[col].glyph();
        const char32_t code = glyph.size() == 1 ? static_cast<uint8_t>(glyph[0]) : Utf8CodePoint(glyph, 0, glyph.size());
        WORD attr = shown[col].attr;
        if (shown[col].width == 2) attr |= COMMON_LVB_LEADING_BYTE;
        if (shown[col].width == 0) attr |= COMMON_LVB_TRAILING_BYTE;
        if (got.Char.UnicodeChar != code || got.Attributes != attr) {
          char text[160];
          std::snprintf(text, sizeof text, "cell %d,%d: U+%04X/%04X against U+%04X/%04X", col + 1, row,
                        static_cast<unsigned>(got.Char.UnicodeChar), static_cast<unsigned>(got.Attributes),
                        static_cast<unsigned>(code), static_cast<unsigned>(attr));
          return text;
        }
      }
    }
    return "";
  }

  COORD ConsoleCursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer_.get(), &info);
    return info.dwCursorPosition;
  }

  void TypeKeys(const std::vector<INPUT_RECORD>& events) {
    win32::ScopedHandle in(CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(in.valid());
    FlushConsoleInputBuffer(in.get());
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(in.get(), events.data(), static_cast<DWORD>(events.size()), &written));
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
  TheConsole().Flush();
  EXPECT_EQ(Row(1), "Hello");
  EXPECT_EQ(TheConsole().CursorColumn(), 6);
  EXPECT_EQ(ConsoleCursor().X, 5);
}

// The same operations on the console and on the virtual console leave the same cells,
// and the console shows them, cell by cell: no byte reaches it as a control.
TEST_F(Win32ScreenTest, TheConsoleShowsTheCellModelCellByCell) {
  const std::function<void(Console&)> steps[] = {
      [](Console& c) { c.Write("Hello, world\r\n"); },
      [](Console& c) { c.Write("lf\nkeeps the column\r\n"); },
      [](Console& c) { c.SetAttribute(0x1E); c.Write("yellow on blue"); },
      [](Console& c) { c.SetForeground(12); c.Write(" red"); c.NormalColors(); },
      [](Console& c) { c.MoveCursor(75, 3); c.Write("wraps past the edge"); },
      [](Console& c) { c.Write("ab\b\bX\a"); },
      // Every byte but 7, 8, 10 and 13 is a cell, shown as its glyph: no tab
      // expansion, no escape sequence, no "?".
      [](Console& c) { c.MoveCursor(1, 5); c.Write(std::string("tab\t| esc\x1b[31m nul\0 del\x7f \x01\x1a", 27)); },
      [](Console& c) { c.MoveCursor(79, 6); c.Write("\t\t\t"); },
      [](Console& c) { c.MoveCursor(1, 7); c.Write("\b|"); },
      [](Console& c) { c.MoveCursor(75, 8); c.Write("edge!\r\n"); },
      // UTF-8 shows as its characters, code page 437 as its glyphs; what the toolbox
      // draws is glyphs even where its bytes would be a letter.
      [](Console& c) {
        c.MoveCursor(1, 9);
        c.Write("Sigur R\xC3\xB3s | \xE6\x97\xA5\xE6\x9C\xAC | ");
        c.Write("\x84\x94\x81 \xDA\xC4\xBF");
      },
      [](Console& c) { c.MoveCursor(1, 10); c.WriteGlyphs("\xDA\xBF"); c.Write(" \xF0\x9F\x98\x80"); },
      [](Console& c) { c.MoveCursor(81, 1); c.MoveCursor(1, 26); c.MoveCursor(0, 3); },
      [](Console& c) { c.SetWindow(11, 12, 20, 14); },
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
    ASSERT_TRUE(TheConsole().Flush());
    EXPECT_EQ(TheConsole().CursorColumn(), model.CursorColumn()) << "step " << step;
    EXPECT_EQ(TheConsole().CursorRow(), model.CursorRow()) << "step " << step;
    EXPECT_EQ(TheConsole().Attribute(), model.Attribute()) << "step " << step;
    EXPECT_TRUE(TheConsole().ReadImage() == model.ReadImage()) << "step " << step;
    ASSERT_EQ(CompareWith(model.model()), "") << "step " << step;
    const COORD cursor = ConsoleCursor();
    EXPECT_EQ(cursor.X + 1, model.model().left() + model.CursorColumn() - 1) << "step " << step;
    EXPECT_EQ(cursor.Y + 1, model.model().top() + model.CursorRow() - 1) << "step " << step;
  }
  // The last step scrolled the screen up two rows (a full bottom row, then a line end).
  EXPECT_EQ(Row(25), "after the scroll");
  EXPECT_EQ(Row(3), "tab○| esc←[31m nul  del⌂ ☺→");
  EXPECT_EQ(Row(7).substr(0, 11), "Sigur Ró s");
}

TEST_F(Win32ScreenTest, TheScreenImageComesBackAsWritten) {
  ScreenImage image;
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = Cell{static_cast<uint8_t>(32 + i % 224), static_cast<uint8_t>(i % 128)};
  TheConsole().WriteImage(image);
  TheConsole().Flush();
  EXPECT_TRUE(TheConsole().ReadImage() == image);
  EXPECT_EQ(CompareWith(TheConsole().model()), "");
  WORD attr = 0;
  DWORD got = 0;
  ReadConsoleOutputAttribute(buffer_.get(), &attr, 1, COORD{5, 1}, &got);
  EXPECT_EQ(attr, (80 + 5) % 128);
}

// What the console showed before the program, and what another program wrote on it,
// are read back: a screen saved and restored gives them back, drawn over or not. A
// character no byte stands for is left alone.
TEST_F(Win32ScreenTest, WhatTheConsoleShowedIsReadBackAndRestored) {
  DWORD done = 0;
  WriteConsoleOutputCharacterW(buffer_.get(), L"C:\\music> dir", 13, COORD{0, 2}, &done);
  FillConsoleOutputAttribute(buffer_.get(), 0x1E, 5, COORD{0, 2}, &done);
  WriteConsoleOutputCharacterW(buffer_.get(), L"\x041A\x0438\x043D\x043E \x2502", 6, COORD{0, 3}, &done);
  SetConsoleCursorPosition(buffer_.get(), COORD{4, 5});
  ASSERT_TRUE(SetupSystemConsole());  // a program starting on that screen
  Console& console = TheConsole();
  EXPECT_EQ(console.model().RowText(3), "C:\\music> dir");
  EXPECT_EQ(console.model().At(1, 3), (Cell{'C', 0x1E}));
  EXPECT_EQ(console.CursorColumn(), 5);
  EXPECT_EQ(console.CursorRow(), 6);
  const ScreenImage saved = console.ReadImage();
  console.MoveCursor(1, 3);
  console.SetAttribute(0x4F);
  console.Write(std::string(80, '#'));
  console.Flush();
  EXPECT_EQ(Row(3), std::string(80, '#'));
  console.WriteImage(saved);
  console.Flush();
  EXPECT_EQ(Row(3), "C:\\music> dir");
  EXPECT_EQ(Row(4), "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE2\x94\x82");
  // A child writes; once it is back, the console reads the screen again.
  WriteConsoleOutputCharacterW(buffer_.get(), L"CHILD-SAYS-HI", 13, COORD{0, 10}, &done);
  SetConsoleCursorPosition(buffer_.get(), COORD{0, 11});
  console.Reclaim();
  EXPECT_EQ(console.model().RowText(11), "CHILD-SAYS-HI");
  EXPECT_EQ(console.CursorRow(), 12);
  const ScreenImage with_child = console.ReadImage();
  console.MoveCursor(1, 20);
  console.Write("a drawing below");
  console.WriteImage(with_child);
  console.Flush();
  EXPECT_EQ(Row(11), "CHILD-SAYS-HI");
  EXPECT_EQ(Row(20), "");
}

TEST_F(Win32ScreenTest, KeysComeAsOneByteOrAsZeroAndTheDosKeyCode) {
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  TypeKeys({
      KeyEvent(VK_SHIFT, 42, 0, SHIFT_PRESSED),       // a modifier alone is no key
      mouse,
      KeyEvent('A', 30, L'a'),
      KeyEvent('A', 30, L'a', 0, false),              // releases are no keys
      KeyEvent(VK_F1, 59, 0),
      KeyEvent(VK_UP, 72, 0, LEFT_CTRL_PRESSED),
      KeyEvent('X', 45, L'x', LEFT_ALT_PRESSED),
      KeyEvent(VK_RETURN, 28, L'\r'),
      KeyEvent('Z', 44, 26, LEFT_CTRL_PRESSED),        // Ctrl+Z: a key like others
      KeyEvent(VK_OEM_1, 26, 0x00FC),                  // ü: its UTF-8 bytes
      KeyEvent(0, 0, 0xD83D),                          // an emoji, in two halves
      KeyEvent(0, 0, 0xDE00),
      KeyEvent(VK_CONTROL, 29, 0, LEFT_CTRL_PRESSED),
  });
  Console& console = TheConsole();
  EXPECT_TRUE(console.KeyAvailable());
  std::vector<int> keys;
  for (int i = 0; i < 15; ++i) keys.push_back(console.ReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', 0, 59, 0, 141, 0, 45, 13, 26, 0xC3, 0xBC, 0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_FALSE(console.InputEnded());
  EXPECT_FALSE(console.KeyAvailable());  // only the lone Ctrl was left
}

TEST_F(Win32ScreenTest, TheReadLineEchoesAndEditsAsTyped) {
  std::vector<INPUT_RECORD> events;
  for (const char c : std::string("abc")) events.push_back(KeyEvent(static_cast<WORD>('A' + c - 'a'), 0, c));
  events.push_back(KeyEvent(VK_BACK, 14, L'\b'));
  events.push_back(KeyEvent(VK_F1, 59, 0));          // no character
  events.push_back(KeyEvent(VK_ESCAPE, 1, 27));      // clears the line
  events.push_back(KeyEvent('X', 45, L'x'));
  events.push_back(KeyEvent(VK_OEM_1, 26, 0x00FC));  // ü, then removed as one
  events.push_back(KeyEvent(VK_BACK, 14, L'\b'));
  events.push_back(KeyEvent(VK_OEM_3, 39, 0x00F6));  // ö
  events.push_back(KeyEvent('Y', 21, L'y'));
  events.push_back(KeyEvent(VK_RETURN, 28, L'\r'));
  TypeKeys(events);
  TheConsole().Write("> ");
  std::string line;
  ASSERT_TRUE(TheConsole().ReadLine(line, 255));
  EXPECT_EQ(line, "x\xC3\xB6y");
  EXPECT_EQ(Row(1), "> x\xC3\xB6 y");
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
