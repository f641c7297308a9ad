// The Win32 error table, and what the system really says for the failures it maps.
#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/process.h"
#include "platform/win32/windows_api.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

TEST(Win32ErrorsTest, NativeCodesBecomeDosCodes) {
  struct Case {
    DWORD native;
    uint16_t dos;
  };
  // The expected codes are plain numbers, not the dos:: constants, so a constant changed by
  // mistake fails here too.
  const Case cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_NOT_ENOUGH_MEMORY, 8},
      {ERROR_BAD_FORMAT, 11},
      {ERROR_NO_MORE_FILES, 18},
      {ERROR_SHARING_VIOLATION, 32},      // below 100: already a DOS code
      {ERROR_WRITE_FAULT, 101},           // device faults are read and write errors
      {ERROR_READ_FAULT, 100},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_INVALID_NAME, 3},
      {ERROR_DIRECTORY, 3},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_ALREADY_EXISTS, 5},
      {ERROR_BAD_EXE_FORMAT, 11},
      {ERROR_EXE_MACHINE_TYPE_MISMATCH, 11},
  };
  // The fallback 77 is expected by no row, so a code that drops out of the table and is not below
  // 100 shows up as 77 instead of matching by chance.
  for (const Case& c : cases) EXPECT_EQ(DosCodeFromNative(static_cast<int>(c.native), 77), c.dos) << c.native;
  // Everything else gets the caller's code.
  for (const DWORD unknown : {DWORD{ERROR_BROKEN_PIPE}, DWORD{ERROR_NO_DATA}, DWORD{1} << 20})
    EXPECT_EQ(DosCodeFromNative(static_cast<int>(unknown), 77), 77) << unknown;
}

TEST(Win32ErrorsTest, NotFoundTellsAMissingDirectoryFromAMissingFile) {
  testing_support::ScopedTempDir dir;
  EXPECT_EQ(NotFoundCode(dir / "missing.m3u"), 2);
  // The text before the last separator ends in "no-dir", which is no directory, so the answer is 3
  // and not 2.
  EXPECT_EQ(NotFoundCode(dir / "no-dir\\missing.m3u"), 3);
  EXPECT_EQ(NotFoundCode(dir.path() + "/no-dir/missing.m3u"), 3);
  // With no separator the answer is 2 at once, without asking the file system.
  EXPECT_EQ(NotFoundCode("missing.m3u"), 2);
  // Cutting at the separator leaves "", which becomes "\", the root of the current drive; below,
  // "C:" becomes "C:\" in the same way, so drive C must exist.
  EXPECT_EQ(NotFoundCode("\\missing.m3u"), 2);
  EXPECT_EQ(NotFoundCode("C:\\missing.m3u"), 2);
}

TEST(Win32ErrorsTest, StartingWhatIsNoProgramGivesTheDosCodes) {
  testing_support::ScopedTempDir dir;
  testing_support::WriteFile(dir / "text.exe", "not a program\r\n");
  testing_support::MakeDir(dir / "folder");
  // The file exists but has no executable header; the return value and DosError() must both carry
  // the code.
  EXPECT_EQ(RunProgram(dir / "text.exe", "/c rem"), 11);
  EXPECT_EQ(DosError(), 11);
  EXPECT_EQ(RunProgram(dir / "folder", "/c rem"), 5);
  EXPECT_EQ(DosError(), 5);
}

}  // namespace
}  // namespace platform
