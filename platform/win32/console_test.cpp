// The Win32 console set up on the process's own standard handles, swapped for the
// test: redirected output goes out as the bytes written; unusable handles are reported.
// The tests of the console API itself (Win32ScreenTest) need a real console and run
// in one of their own under tmux (see tests/CMakeLists.txt); elsewhere they skip.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/console.h"
#include "platform/virtual_console.h"
#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::ReadFile;
using testing_support::ScopedTempDir;

// Points one standard handle elsewhere, and the console slot at a spare console, for
// the object's life.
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

class KeptConsole {
 public:
  KeptConsole() : saved_(InstallConsole(std::make_unique<VirtualConsole>())) {}
  ~KeptConsole() { InstallConsole(std::move(saved_)); }

 private:
  std::unique_ptr<Console> saved_;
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

}  // namespace
}  // namespace platform
