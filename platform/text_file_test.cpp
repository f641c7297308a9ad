#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/virtual/file_faults.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

using testing_support::ScopedTempDir;
using testing_support::WriteFile;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeIoError(); }
  void TearDown() override { TakeIoError(); }

  // Reads every line the way the playlist scan does: a line, then the end test.
  std::vector<std::string> ReadAll(std::string_view bytes) {
    const std::string path = dir_ / "in.txt";
    WriteFile(path, bytes);
    TextFile f;
    f.Assign(path);
    f.Reset();
    EXPECT_EQ(TakeIoError(), 0);
    std::vector<std::string> lines;
    while (!f.AtEnd()) lines.push_back(f.ReadLine());
    f.Close();
    return lines;
  }

  ScopedTempDir dir_;
};

TEST_F(TextFileTest, LineEndsAreCrLfOrCrOrLf) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadAll("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(ReadAll("a\r\r\nb"), (Lines{"a", "", "b"}));
  EXPECT_EQ(ReadAll("a\n\nb\n"), (Lines{"a", "", "b"}));
  EXPECT_EQ(ReadAll(""), Lines{});
}

TEST_F(TextFileTest, LongLinesKeepTheirFirst255BytesAndSkipTheRest) {
  const std::string long_line(300, 'x');
  const auto lines = ReadAll(long_line + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST_F(TextFileTest, LinesLongerThanTheBufferAreReadWhole) {
  const std::string huge(200000, 'y');
  const std::string path = dir_ / "huge.txt";
  WriteFile(path, huge + "\nend\n");
  TextFile f;
  f.Assign(path);
  f.Reset();
  EXPECT_EQ(f.ReadLine(1000000), huge);
  EXPECT_EQ(f.ReadLine(), "end");
  EXPECT_TRUE(f.AtEnd());
}

TEST_F(TextFileTest, Byte26EndsTheFileOnlyWhereTheEndTestLooks) {
  using Lines = std::vector<std::string>;
  // Inside a line it is an ordinary byte; at the start of a line the end test stops.
  EXPECT_EQ(ReadAll("a\x1a" "b\r\nc\r\n\x1arest\r\n"), (Lines{"a\x1a" "b", "c"}));
  TextFile f;
  const std::string path = dir_ / "z.txt";
  WriteFile(path, "\x1azzz\r\n");
  f.Assign(path);
  f.Reset();
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.ReadLine(), "\x1azzz");  // reading past the test still reads the bytes
}

// What reading `bytes` line by line must give: lines split at CR LF, CR or LF, each
// cut to `limit` bytes, up to a line that starts with byte 26.
std::vector<std::string> ExpectedLines(std::string_view bytes, std::size_t limit) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1a') {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", i), bytes.size());
    lines.emplace_back(bytes.substr(i, std::min(end - i, limit)));
    i = end;
    if (i < bytes.size() && bytes[i++] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return lines;
}

// Where a read buffer ends, a line and its end may be split between two fills. Every
// size the buffer could have is tried, and both ways of reading a line.
TEST_F(TextFileTest, LinesSplitByARefillReadAsAnyOther) {
  struct Case {
    const char* name;
    std::string before, after;  // the bytes each side of the fill's end
  };
  const std::vector<Case> cases = {
      {"CrLfSplit", "abc\r", "\nxyz\r\n"},
      {"CrThenALine", "abc\r", "xyz\n"},
      {"CrThenAnEmptyLine", "abc\r", "\rxyz\n"},
      {"LfLast", "abc\n", "xyz\n"},
      {"LineSplit", "abcdefgh", "ijklmn\r\nend\r\n"},
      {"LongLineSplit", std::string(200, 'a'), std::string(200, 'b') + "\r\nend"},
      {"FileEndsAfterCr", "abc\r", ""},
      {"Byte26AfterTheSplit", "abc\r\n", "\x1a" "after the end\r\n"},
  };
  const std::string path = dir_ / "split.txt";
  for (std::size_t boundary = std::size_t{1} << 12; boundary <= std::size_t{1} << 20; boundary *= 2) {
    for (const Case& c : cases) {
      const std::string bytes = testing_support::PaddingLines(boundary - c.before.size()) + c.before + c.after;
      WriteFile(path, bytes);
      for (const std::size_t limit : {std::size_t{3}, std::size_t{255}}) {
        for (const bool view : {true, false}) {
          TextFile f;
          f.Assign(path);
          f.Reset();
          std::vector<std::string> lines;
          std::string line;
          while (!f.AtEnd()) {
            if (view) {
              lines.emplace_back(f.ReadLineView(limit));
            } else {
              f.ReadLine(line, limit);
              lines.push_back(line);
            }
          }
          f.Close();
          ASSERT_EQ(TakeIoError(), 0);
          const std::vector<std::string> expected = ExpectedLines(bytes, limit);
          ASSERT_EQ(lines.size(), expected.size()) << c.name << " at " << boundary << (view ? " (view)" : "");
          // The padding is read like any line; the lines at the split are what matter.
          for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expected[i]) << c.name << " at " << boundary << ", limit " << limit
                                             << (view ? " (view)" : "");
        }
      }
    }
  }
}

TEST_F(TextFileTest, WrittenLinesEndInCrLf) {
  const std::string path = dir_ / "out.bat";
  TextFile f;
  f.Assign(path);
  f.Rewrite();
  f.WriteLine("@Echo Off");
  f.WriteLine(std::string("bytes \xff\x81\x00 kept", 14));
  f.Close();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(testing_support::ReadFile(path), std::string("@Echo Off\r\nbytes \xff\x81\x00 kept\r\n", 27));
}

// A line built in place ends up in the file exactly as WriteLine would put it, whether
// it fits the buffer as it stands, needs a flush first, or is larger than any buffer.
TEST_F(TextFileTest, PreparedLinesAreWrittenAsWriteLineWritesThem) {
  const std::string path = dir_ / "out.bat";
  TextFile f;
  f.Assign(path);
  f.Rewrite();
  std::string expected;
  const std::vector<std::size_t> lengths = {0, 1, 15, 16, 17, 255, 1029, 4093, 70000, 300000};
  for (int round = 0; round < 40; ++round) {
    for (const std::size_t length : lengths) {
      const std::string line(length, static_cast<char>('a' + (round + length) % 26));
      if (round % 2 == 0) {
        f.WriteLine(line);
      } else {
        // Room for more than is used, as a caller that does not know the length yet asks.
        char* room = f.PrepareLine(length + 300);
        std::copy(line.begin(), line.end(), room);
        f.CommitLine(length);
      }
      expected += line + "\r\n";
      // A line prepared and given up writes nothing.
      std::fill_n(f.PrepareLine(64), 64, 'X');
    }
  }
  f.Close();
  EXPECT_EQ(TakeIoError(), 0);
  const std::optional<std::string> written = testing_support::ReadFile(path);
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(*written == expected) << "written " << written->size() << " bytes, expected " << expected.size();
}

TEST_F(TextFileTest, APreparedLineFailsOnlyWhenCommitted) {
  const std::string path = dir_ / "out.bat";
  TextFile f;
  f.Assign(path);
  f.Rewrite();
  const auto put = [&f](std::string_view line) {
    char* room = f.PrepareLine(line.size());
    std::copy(line.begin(), line.end(), room);
    f.CommitLine(line.size());
  };
  ScopedFileFaults faults;
  faults->Plan(FileOperation::kWrite, 2, dos::kDiskWrite);
  f.PrepareLine(10);  // never committed: not an operation
  put("one");
  EXPECT_EQ(TakeIoError(), 0);
  put("two");  // the second operation
  EXPECT_EQ(TakeIoError(), 101);
  RaiseIoError(5);
  put("three");  // nothing while an error is pending
  EXPECT_EQ(TakeIoError(), 5);
  put("four");
  f.Close();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(testing_support::ReadFile(path), "one\r\nfour\r\n");

  TextFile reader;
  reader.Assign(path);
  reader.Reset();
  reader.PrepareLine(4);
  reader.CommitLine(4);
  EXPECT_EQ(TakeIoError(), 105);
  EXPECT_EQ(reader.ReadLineView(), "one");  // the read buffer was left alone
}

TEST_F(TextFileTest, RewriteEmptiesAnExistingFile) {
  const std::string path = dir_ / "out.bat";
  WriteFile(path, "old content that must go\r\n");
  TextFile f;
  f.Assign(path);
  f.Rewrite();
  f.WriteLine("new");
  f.Close();
  EXPECT_EQ(testing_support::ReadFile(path), "new\r\n");
}

TEST_F(TextFileTest, RewriteNewCreatesOnlyWhatDoesNotExist) {
  const std::string path = dir_ / "new.bat";
  TextFile f;
  f.Assign(path);
  f.RewriteNew();
  ASSERT_EQ(TakeIoError(), 0);
  f.WriteLine("first");
  f.Close();
  ASSERT_EQ(TakeIoError(), 0);
  f.RewriteNew();  // now it exists
  EXPECT_NE(TakeIoError(), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(testing_support::ReadFile(path), "first\r\n");
  testing_support::MakeDir(dir_ / "folder");
  f.Assign(dir_ / "folder");
  f.RewriteNew();
  EXPECT_NE(TakeIoError(), 0);
}

TEST_F(TextFileTest, ResetRegularFileOpensOnlyARegularFile) {
  WriteFile(dir_ / "file.txt", "line\r\n");
  testing_support::MakeDir(dir_ / "folder");
  TextFile f;
  f.Assign(dir_ / "file.txt");
  f.ResetRegularFile();
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(f.ReadLine(), "line");
  f.Close();
  for (const std::string& name : {dir_ / "folder", dir_ / "missing"}) {
    f.Assign(name);
    f.ResetRegularFile();
    EXPECT_NE(TakeIoError(), 0) << name;
    EXPECT_FALSE(f.IsOpen());
  }
}

#ifndef _WIN32
// Through a link nothing is read or written: not the file it leads to, not a device,
// and a dangling link is not made to create its target.
TEST_F(TextFileTest, LinksAreNeverFollowedForARegularFileOrANewOne) {
  WriteFile(dir_ / "target.txt", "target\r\n");
  const std::vector<std::string> targets = {dir_ / "target.txt", dir_ / "missing.txt", "/dev/zero", dir_.path()};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string link = dir_ / ("link" + std::to_string(i));
    ASSERT_EQ(symlink(targets[i].c_str(), link.c_str()), 0);
    TextFile f;
    f.Assign(link);
    f.ResetRegularFile();
    EXPECT_EQ(TakeIoError(), 5) << targets[i];
    f.RewriteNew();
    EXPECT_NE(TakeIoError(), 0) << targets[i];
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_EQ(testing_support::ReadFile(dir_ / "target.txt"), "target\r\n");
  EXPECT_FALSE(testing_support::ReadFile(dir_ / "missing.txt").has_value());
  // A pipe is no regular file either, and opening it must not wait for a writer.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  TextFile p;
  p.Assign(dir_ / "pipe");
  p.ResetRegularFile();
  EXPECT_EQ(TakeIoError(), 5);
}
#endif

TEST_F(TextFileTest, AtEndOfBytesReadsByte26AsAByte) {
  const std::string path = dir_ / "z.txt";
  WriteFile(path, "a\r\n\x1a" "rest");
  TextFile f;
  f.Assign(path);
  f.Reset();
  EXPECT_EQ(f.ReadLine(), "a");
  EXPECT_TRUE(f.AtEnd());
  EXPECT_FALSE(f.AtEndOfBytes());
  EXPECT_EQ(f.ReadLine(), "\x1a" "rest");
  EXPECT_TRUE(f.AtEndOfBytes());
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFileTest, OpenFailuresGiveDosCodes) {
  struct Case {
    std::string name;
    uint16_t code;
  };
  testing_support::MakeDir(dir_ / "folder");
  const std::vector<Case> cases = {
      {dir_ / "missing.m3u", 2},
      {dir_ / "no-such-dir/x.m3u", 3},
      {dir_ / "folder", 5},
  };
  for (const Case& c : cases) {
    TextFile f;
    f.Assign(c.name);
    f.Reset();
    EXPECT_EQ(TakeIoError(), c.code) << "'" << c.name << "'";
    EXPECT_FALSE(f.IsOpen());
  }
  TextFile w;
  w.Assign(dir_ / "folder");
  w.Rewrite();
  EXPECT_EQ(TakeIoError(), 5);
  // Reading, the empty name is standard input (byte_file_test.cpp reads it); writing
  // it names no file.
  w.Assign("");
  w.Rewrite();
  EXPECT_EQ(TakeIoError(), 2);
  EXPECT_FALSE(w.IsOpen());
}

TEST_F(TextFileTest, APendingErrorStopsEveryLaterOperationUntilItIsRead) {
  const std::string in = dir_ / "in.txt";
  const std::string out = dir_ / "out.txt";
  WriteFile(in, "line\r\n");

  TextFile missing;
  missing.Assign(dir_ / "missing");
  missing.Reset();  // leaves 2 pending

  TextFile reader;
  reader.Assign(in);  // naming still works
  reader.Reset();     // ...but opening does nothing
  EXPECT_FALSE(reader.IsOpen());
  TextFile writer;
  writer.Assign(out);
  writer.Rewrite();
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_FALSE(testing_support::ReadFile(out).has_value());
  ChangeDirectory(dir_.path());
  EraseFile(in);
  EXPECT_TRUE(testing_support::ReadFile(in).has_value());

  EXPECT_EQ(TakeIoError(), 2);  // the first error, kept while the others did nothing
  EXPECT_EQ(TakeIoError(), 0);  // reading cleared it
  reader.Reset();
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.ReadLine(), "line");
}

TEST_F(TextFileTest, OperationsOnAFileInTheWrongStateFail) {
  TextFile f;
  f.Assign(dir_ / "x");
  f.Close();
  EXPECT_EQ(TakeIoError(), 103);
  f.ReadLine();
  EXPECT_EQ(TakeIoError(), 104);
  f.WriteLine("x");
  EXPECT_EQ(TakeIoError(), 105);
}

TEST_F(TextFileTest, InjectedFaultsHitTheNthOperation) {
  const std::string path = dir_ / "in.txt";
  WriteFile(path, "1\r\n2\r\n3\r\n");
  TextFile f;
  f.Assign(path);
  f.Reset();
  ScopedFileFaults faults;
  faults->Plan(FileOperation::kRead, 2, dos::kDiskRead);
  EXPECT_EQ(f.ReadLine(), "1");
  EXPECT_EQ(f.ReadLine(), "");
  EXPECT_EQ(TakeIoError(), 100);
  // A one-off fault: the failed read consumed nothing, the next one goes on.
  EXPECT_EQ(f.ReadLine(), "2");
  faults->Plan(FileOperation::kWrite, 1, dos::kDiskWrite, /*sticky=*/true);
  TextFile w;
  w.Assign(dir_ / "out.txt");
  w.Rewrite();
  w.WriteLine("a");
  EXPECT_EQ(TakeIoError(), 101);
  w.WriteLine("b");
  EXPECT_EQ(TakeIoError(), 101);  // sticky: every later write fails too
}

TEST_F(TextFileTest, AFullDiskSurfacesAsAWriteError) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full";
#else
  TextFile f;
  f.Assign("/dev/full");
  f.Rewrite();
  ASSERT_EQ(TakeIoError(), 0);
  for (int i = 0; i < 10; ++i) f.WriteLine("data");
  f.Close();
  EXPECT_EQ(TakeIoError(), 101);
#endif
}

// --- Held files -----------------------------------------------------------------------

// A held file keeps every other holder out until it is closed, whether it was made
// held or opened held; readers still read it.
TEST_F(TextFileTest, AHeldFileKeepsOtherHoldersOut) {
  const std::string name = dir_ / "held.txt";
  TextFile made;
  made.Assign(name);
  made.RewriteHeld();
  ASSERT_EQ(TakeIoError(), 0);
  made.WriteLine("mine");
  made.Flush();
  TextFile other;
  other.Assign(name);
  other.ResetHeld();
  EXPECT_EQ(TakeIoError(), 32);
  EXPECT_EQ(testing_support::ReadFile(name), "mine\r\n");
  made.Close();
  other.ResetHeld();
  ASSERT_EQ(TakeIoError(), 0);
  TextFile third;
  third.Assign(name);
  third.ResetHeld();
  EXPECT_EQ(TakeIoError(), 32);
  EXPECT_EQ(other.ReadLine(), "mine");
}

// A new held file takes the place of a held one by a rename, never by deleting or
// emptying it, and leaves nothing of its own name behind; without a file to replace
// the name must be free. The name is beyond every ANSI code page: on Windows it goes
// through the wide calls whole.
TEST_F(TextFileTest, RewriteHeldReplacesByRenameOrWantsAFreeName) {
  const std::string script = "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x97\xA5 script.bat";  // Кино 日 script.bat
  const std::string name = dir_ / script;
  WriteFile(name, "old\r\n");
  TextFile old;
  old.Assign(name);
  old.ResetHeld();
  ASSERT_EQ(TakeIoError(), 0);
  TextFile taken;
  taken.Assign(name);
  taken.RewriteHeld();
  EXPECT_EQ(TakeIoError(), 80);
  EXPECT_EQ(testing_support::ListDir(dir_.path()), std::vector<std::string>{script});

  TextFile replacing;
  replacing.Assign(name);
  replacing.RewriteHeld(&old);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(old.IsOpen());
  replacing.WriteLine("new");
  replacing.Flush();
  EXPECT_EQ(testing_support::ReadFile(name), "new\r\n");
  EXPECT_EQ(testing_support::ListDir(dir_.path()), std::vector<std::string>{script});
  // Read back through the same open file.
  replacing.Reread();
  EXPECT_EQ(replacing.ReadLine(), "new");
  EXPECT_TRUE(replacing.AtEnd());
  replacing.EraseHeld();
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_FALSE(replacing.IsOpen());
  EXPECT_EQ(testing_support::ListDir(dir_.path()), std::vector<std::string>{});
}

#ifndef _WIN32
// Erasing a held file removes it, never another file that has its name now.
TEST_F(TextFileTest, EraseHeldRemovesOnlyTheHeldFile) {
  const std::string name = dir_ / "script.bat";
  TextFile held;
  held.Assign(name);
  held.RewriteHeld();
  ASSERT_EQ(TakeIoError(), 0);
  ASSERT_EQ(rename(name.c_str(), (dir_ / "moved.bat").c_str()), 0);
  WriteFile(name, "someone else's");
  held.EraseHeld();
  EXPECT_EQ(TakeIoError(), 2);
  EXPECT_EQ(testing_support::ReadFile(name), "someone else's");
}

int earlier_handler_calls = 0;
void EarlierHandler(int) { ++earlier_handler_calls; }

// A signal that would end the process, while a held file is guarded: the file goes
// first, then the action installed before runs (here a handler that records it, which
// the guard put back). A signal the process ignores stays ignored and removes nothing.
TEST_F(TextFileTest, AnInterruptErasesTheGuardedFileAndChainsToTheEarlierAction) {
  const std::string name = dir_ / "script.bat";
  struct sigaction earlier {}, saved_usr1 {}, saved_usr2 {};
  earlier.sa_handler = EarlierHandler;
  sigemptyset(&earlier.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &earlier, &saved_usr1), 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, &saved_usr2), 0);
  earlier_handler_calls = 0;

  TextFile held;
  held.Assign(name);
  held.RewriteHeld();
  held.EraseOnInterrupt(true);
  raise(SIGUSR2);
  EXPECT_TRUE(testing_support::ReadFile(name).has_value()) << "an ignored signal removed the file";
  raise(SIGUSR1);
  EXPECT_EQ(earlier_handler_calls, 1);
  EXPECT_FALSE(testing_support::ReadFile(name).has_value());
  struct sigaction now {};
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &EarlierHandler);
  held.Close();

  // Guarded and let go: the earlier action is back, and the file stays.
  TextFile kept;
  kept.Assign(name);
  kept.RewriteHeld();
  kept.EraseOnInterrupt(true);
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_NE(now.sa_handler, &EarlierHandler);
  kept.EraseOnInterrupt(false);
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, &EarlierHandler);
  raise(SIGUSR1);
  EXPECT_EQ(earlier_handler_calls, 2);
  EXPECT_TRUE(testing_support::ReadFile(name).has_value());
  kept.Close();
  TakeIoError();
  sigaction(SIGUSR1, &saved_usr1, nullptr);
  sigaction(SIGUSR2, &saved_usr2, nullptr);
}
#endif

}  // namespace
}  // namespace platform
