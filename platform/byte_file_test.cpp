/*
 * Checks ByteFile against real files in a temporary folder: bytes come back unchanged, and
 * failures leave the expected code pending. The pending error lives outside the file object, so a
 * test must take it with TakeIoError before the next operation can do anything. Further tests plan
 * faults for chosen opens and reads, share standard input with a TextFile, and open a file that a
 * writer still holds.
 */
#include "platform/byte_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/text_file.h"
#include "platform/virtual/file_faults.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedStandardInput;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

class ByteFileTest : public ::testing::Test {
 protected:
  // Taking the code also clears it, so an error left by one test cannot hold back the next.
  void SetUp() override { TakeIoError(); }
  void TearDown() override { TakeIoError(); }

  // Everything `file` gives from here on, read in pieces of `piece` bytes.
  static std::string ReadRest(ByteFile& file, std::size_t piece) {
    // Read gives 0 both at the end and on an error, so a failure shows here only as missing bytes
    // and a pending code.
    std::string all;
    std::string buffer(piece, '\0');
    while (const std::size_t n = file.Read(buffer.data(), buffer.size())) all.append(buffer, 0, n);
    return all;
  }

  ScopedTempDir dir_;
};

TEST_F(ByteFileTest, ReadsEveryByteAsItIs) {
  // The length is given because the text holds a NUL, and the literal is split because "e" would
  // otherwise be read as another hex digit of \xff.
  const std::string bytes("a\r\n\x1a\0\xff" "end", 9);
  WriteFile(dir_ / "data.bin", bytes);
  // Of the nine bytes, pieces of 4 leave a short last read, and 4096 asks for more than there is.
  for (const std::size_t piece : {1u, 4u, 4096u}) {
    ByteFile f;
    f.Assign(dir_ / "data.bin");
    f.Reset();
    ASSERT_EQ(TakeIoError(), 0);
    EXPECT_EQ(ReadRest(f, piece), bytes) << piece;
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(TakeIoError(), 0);
  }
}

TEST_F(ByteFileTest, FailuresLeaveTheirCodesPending) {
  WriteFile(dir_ / "there.bin", "x");
  MakeDir(dir_ / "folder");
  struct Case {
    std::string name;
    uint16_t code;
  } cases[] = {
      {dir_ / "missing.bin", 2},
      {dir_ / "no-such-dir/x.bin", 3},
      {dir_ / "folder", 5},
  };
  for (const Case& c : cases) {
    ByteFile f;
    f.Assign(c.name);
    f.Reset();
    EXPECT_EQ(TakeIoError(), c.code) << c.name;
    EXPECT_FALSE(f.IsOpen());
  }
  ByteFile f;
  char byte;
  EXPECT_EQ(f.Read(&byte, 1), 0u);
  EXPECT_EQ(TakeIoError(), 104);  // not open
  f.Close();
  EXPECT_EQ(TakeIoError(), 103);
}

TEST_F(ByteFileTest, APendingErrorHoldsEveryOperationBack) {
  WriteFile(dir_ / "there.bin", "xyz");
  ByteFile f;
  f.Assign(dir_ / "there.bin");
  RaiseIoError(42);
  f.Reset();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(TakeIoError(), 42);
  // Now the open succeeds, so the held-back Read and Close below are tried on an open file.
  f.Reset();
  RaiseIoError(42);
  char bytes[3];
  EXPECT_EQ(f.Read(bytes, 3), 0u);
  f.Close();
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(TakeIoError(), 42);
  // The whole content still comes, which shows that the blocked Read moved nothing and the blocked
  // Close left the handle usable.
  EXPECT_EQ(ReadRest(f, 3), "xyz");
}

TEST_F(ByteFileTest, InjectedFaultsHitOpensAndReads) {
  WriteFile(dir_ / "there.bin", "xyz");
  ByteFile f;
  f.Assign(dir_ / "there.bin");
  ScopedFileFaults faults;
  // The plan counts operations: the first open fails, and the one after it goes through.
  faults->Plan(FileOperation::kOpen, 1, dos::kTooManyOpenFiles);
  f.Reset();
  EXPECT_EQ(TakeIoError(), 4);
  f.Reset();
  ASSERT_EQ(TakeIoError(), 0);
  faults->Plan(FileOperation::kRead, 2, dos::kDiskRead);
  char byte;
  EXPECT_EQ(f.Read(&byte, 1), 1u);
  // Two bytes are still unread, so this 0 comes from the planned fault and not from the end of the
  // file.
  EXPECT_EQ(f.Read(&byte, 1), 0u);
  EXPECT_EQ(TakeIoError(), 100);
}

// The empty name reads standard input, and closing the file leaves standard input
// open for whoever reads it next; both file kinds alike.
TEST_F(ByteFileTest, TheEmptyNameIsStandardInput) {
  WriteFile(dir_ / "input.txt", "first line\r\nsecond\r\n");
  ScopedStandardInput input(dir_ / "input.txt");
  {
    ByteFile f;
    f.Assign("");
    f.Reset();
    ASSERT_EQ(TakeIoError(), 0);
    // Six bytes stop in the middle of the first line. ByteFile does not buffer, so the TextFile
    // below goes on exactly at "line".
    char bytes[6];
    ASSERT_EQ(f.Read(bytes, 6), 6u);
    EXPECT_EQ(std::string(bytes, 6), "first ");
    f.Close();
    EXPECT_EQ(TakeIoError(), 0);
  }
  TextFile t;
  t.Assign("");
  t.Reset();
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(t.ReadLine(), "line");  // the same standard input, read on where it stood
  EXPECT_EQ(t.ReadLine(), "second");
  EXPECT_TRUE(t.AtEnd());
  t.Close();
  EXPECT_EQ(TakeIoError(), 0);
}

// Sharing modes exist only on Windows; on POSIX both requests open the same way.
TEST_F(ByteFileTest, OthersReadOnlyCannotBeHadWhileSomeoneWrites) {
  const std::string path = dir_ / "busy.txt";
  WriteFile(path, "x");
  TextFile writer;
  writer.Assign(path);
  writer.Rewrite();
  ASSERT_EQ(TakeIoError(), 0);
  // The writer is still open here, which conflicts with a request that others may only read.
  ByteFile f;
  f.Assign(path);
  f.Reset(Sharing::kOthersRead);
#ifdef _WIN32
  EXPECT_EQ(TakeIoError(), 32);  // a sharing violation
#else
  EXPECT_EQ(TakeIoError(), 0);
#endif
  // Where the first open succeeded, this Reset closes that handle before opening again.
  f.Reset(Sharing::kOthersReadWrite);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_TRUE(f.IsOpen());
  writer.Close();
}

}  // namespace
}  // namespace platform
