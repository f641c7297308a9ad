// The POSIX error table, and the codes the file system operations give through it for
// what the system really reports.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedTempDir;
using testing_support::WriteFile;

TEST(PosixErrorsTest, NativeCodesBecomeDosCodes) {
  struct Case {
    int native;
    uint16_t dos;
  };
  const Case cases[] = {
      {0, 0},
      {ENOENT, 2},
      {ENOTDIR, 3},       // a file where a directory was named
      {ENAMETOOLONG, 3},
      {ELOOP, 3},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EISDIR, 5},
      {EROFS, 5},
      {EEXIST, 5},
      {ETXTBSY, 5},
      {EBUSY, 5},
      {EBADF, 6},
      {ENOMEM, 8},
      {ENOEXEC, 11},
      {EXDEV, 17},
  };
  for (const Case& c : cases) EXPECT_EQ(DosCodeFromNative(c.native, 77), c.dos) << c.native;
  // Everything else gets the caller's code.
  for (const int unknown : {EIO, ENOSPC, EPIPE, EINVAL, 100000}) EXPECT_EQ(DosCodeFromNative(unknown, 77), 77) << unknown;
}

TEST(PosixErrorsTest, NotFoundTellsAMissingDirectoryFromAMissingFile) {
  ScopedTempDir dir;
  WriteFile(dir / "file", "x");
  EXPECT_EQ(NotFoundCode(dir / "missing.m3u"), 2);
  EXPECT_EQ(NotFoundCode(dir / "no-dir/missing.m3u"), 3);
  EXPECT_EQ(NotFoundCode(dir / "file/missing.m3u"), 3);
  EXPECT_EQ(NotFoundCode("missing.m3u"), 2);
  EXPECT_EQ(NotFoundCode("/missing.m3u"), 2);
}

// The codes of the current-directory change, the directory search over a pattern
// (the directory is opened) and the search for one name (the name is looked up).
struct Codes {
  uint16_t change = 0, search = 0, lookup = 0;
  friend bool operator==(const Codes&, const Codes&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Codes& c) {
    return out << "chdir " << c.change << ", search " << c.search << ", look-up " << c.lookup;
  }
};

Codes CodesFor(const std::string& dir) {
  Codes codes;
  DirSearch search;
  search.First(dir + "/*.*", kAttrAnyFile);
  codes.search = DosError();
  search.First(dir + "/song.mp3", kAttrAnyFile);
  codes.lookup = DosError();
  const std::string before = CurrentDirectory();
  TakeIoError();
  ChangeDirectory(dir);
  codes.change = TakeIoError();
  ChangeDirectory(before);
  return codes;
}

TEST(PosixErrorsTest, DirectoriesThatCannotBeUsedGiveTheirCodes) {
  ScopedTempDir dir;
  testing_support::ScopedCurrentDir keep(dir.path());
  WriteFile(dir / "file", "x");
  MakeDir(dir / "music");
  WriteFile(dir / "music/song.mp3", "x");
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  const struct {
    std::string dir;
    Codes codes;
  } cases[] = {
      {"music", {0, 0, 0}},
      {"missing", {3, 3, 3}},
      {"file", {3, 3, 3}},
      {"loop", {3, 3, 3}},
      {std::string(5000, 'a'), {3, 3, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(CodesFor(c.dir), c.codes) << c.dir.substr(0, 20);
}

// The user "nobody" on Linux systems: permissions bind it, and it owns nothing here.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// `probe` run in a child process that has become nobody, for the cases where this
// process is root and permissions would not bind it. Gives what the probe returned,
// or nullopt with the reason in `why` when no such child can be had: no right to
// change the user, or `dir` (where the probe works) out of nobody's reach.
std::optional<Codes> CodesAsNobody(const std::string& dir, Codes (*probe)(), std::string& why) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    // setgroups first: once the user is changed, the groups can no longer be.
    if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) _exit(2);
    if (chdir(dir.c_str()) != 0) _exit(3);
    const Codes codes = probe();
    const bool sent = write(pipe_ends[1], &codes, sizeof codes) == static_cast<ssize_t>(sizeof codes);
    _exit(sent ? 0 : 4);
  }
  close(pipe_ends[1]);
  Codes codes;
  const bool got = child > 0 && read(pipe_ends[0], &codes, sizeof codes) == static_cast<ssize_t>(sizeof codes);
  close(pipe_ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  if (got) return codes;
  const int code = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  why = code == 2 ? "this process may not become nobody" : code == 3 ? "nobody cannot reach " + dir : "the child failed";
  return std::nullopt;
}

// A directory nobody may enter or read, and one beside it that is open: the first
// gives "access denied" to every operation, the second nothing. Root passes every
// permission check, so as root the operations run in a child that has become nobody;
// only where that cannot be had is the case skipped, and under CI it fails.
TEST(PosixErrorsTest, ADirectoryWithoutPermissionIsAccessDenied) {
  ScopedTempDir dir;
  MakeDir(dir / "locked");
  MakeDir(dir / "open");
  WriteFile(dir / "locked/song.mp3", "x");
  WriteFile(dir / "open/song.mp3", "x");
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);  // so that nobody reaches both
  ASSERT_EQ(chmod((dir / "open").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
  const auto probe = []() -> Codes { return CodesFor("locked"); };
  const auto control = []() -> Codes { return CodesFor("open"); };
  std::optional<Codes> locked, open;
  std::string why;
  if (access((dir / "locked").c_str(), X_OK) != 0) {
    testing_support::ScopedCurrentDir keep(dir.path());
    locked = probe();
    open = control();
  } else if ((locked = CodesAsNobody(dir.path(), probe, why))) {
    open = CodesAsNobody(dir.path(), control, why);
  }
  chmod((dir / "locked").c_str(), S_IRWXU);  // so the directory can go
  if (!locked || !open) {
    if (testing_support::UnderCi()) FAIL() << "permissions do not bind this user, and " << why;
    GTEST_SKIP() << "permissions do not bind this user (root), and " << why;
  }
  EXPECT_EQ(*locked, (Codes{5, 5, 5}));
  EXPECT_EQ(*open, (Codes{0, 0, 0}));
}

TEST(PosixErrorsTest, NoHandleLeftForTheSearchIsTooManyOpenFiles) {
  ScopedTempDir dir;
  WriteFile(dir / "song.mp3", "x");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Use up the descriptors below a low limit, search, then give everything back.
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 64);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
  DirSearch search;
  const bool found = search.First(dir / "*.*", kAttrAnyFile);
  const uint16_t code = DosError();
  for (const int fd : held) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_FALSE(found);
  EXPECT_EQ(code, 4);
}

}  // namespace
}  // namespace platform
