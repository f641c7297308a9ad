// POSIX raw file calls under file objects: file descriptors. Names go to the system
// unchanged. POSIX has no sharing modes, so every open for reading is the same; a
// held file carries an advisory lock instead.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // rename
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/raw_file.h"

namespace platform {

namespace {

int FlagsOf(RawFile::OpenMode mode) {
  switch (mode) {
    case RawFile::OpenMode::kRead: return O_RDONLY;
    // O_NONBLOCK: a pipe of that name must not hold the open up; it is refused below.
    case RawFile::OpenMode::kReadRegular: return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case RawFile::OpenMode::kWrite: return O_WRONLY | O_CREAT | O_TRUNC;
    // With O_EXCL an existing name fails, a symbolic link (even a dangling one) included.
    case RawFile::OpenMode::kCreateNew: return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    case RawFile::OpenMode::kReadRegularHeld: return O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    case RawFile::OpenMode::kCreateNewHeld: return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  return O_RDONLY;
}

bool IsHeld(RawFile::OpenMode mode) {
  return mode == RawFile::OpenMode::kReadRegularHeld || mode == RawFile::OpenMode::kCreateNewHeld;
}

bool ReadsRegularOnly(RawFile::OpenMode mode) {
  return mode == RawFile::OpenMode::kReadRegular || mode == RawFile::OpenMode::kReadRegularHeld;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `name` is, right now, the entry of the open file `fd` (no link to it).
bool StillNamed(int fd, const char* name) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && fstatat(AT_FDCWD, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
}

// A held file carries an exclusive advisory lock, which every other holder asks for.
// The lock is taken on the file opened by name, which another holder may have renamed
// another file over meanwhile: a lock on a file the name no longer leads to holds
// nothing, and counts as the other holder's.
uint16_t Hold(int fd, const std::string& name) {
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? dos::kSharingViolation : DosCodeFromNative(errno, dos::kAccessDenied);
  return StillNamed(fd, name.c_str()) ? 0 : dos::kSharingViolation;
}

}  // namespace

RawFile::Handle RawFile::Open(const std::string& name, OpenMode mode, uint16_t& code, Sharing) {
  int fd;
  do {
    fd = ::open(name.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (ReadsRegularOnly(mode) && errno == ELOOP) code = dos::kAccessDenied;  // a symbolic link
    else code = errno == ENOENT ? NotFoundCode(name) : DosCodeFromNative(errno, dos::kAccessDenied);
    return kNoHandle;
  }
  struct stat st;
  const bool stated = fstat(fd, &st) == 0;
  if ((stated && S_ISDIR(st.st_mode)) || (ReadsRegularOnly(mode) && (!stated || !S_ISREG(st.st_mode)))) {
    ::close(fd);
    code = dos::kAccessDenied;
    return kNoHandle;
  }
  if (IsHeld(mode)) {
    code = Hold(fd, name);
    if (code != 0) {
      ::close(fd);
      return kNoHandle;
    }
  }
  return fd;
}

RawFile::Handle RawFile::OpenStandardInput(uint16_t& code) {
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    code = DosCodeFromNative(errno, dos::kInvalidHandle);
    return kNoHandle;
  }
  return fd;
}

std::ptrdiff_t RawFile::Read(Handle file, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file), data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool RawFile::Write(Handle file, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(static_cast<int>(file), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool RawFile::Close(Handle file) { return ::close(static_cast<int>(file)) == 0; }

std::string RawFile::TemporaryNameBeside(const std::string& name) {
  return name + "." + std::to_string(getpid()) + ".new";
}

bool RawFile::Rewind(Handle file) { return lseek(static_cast<int>(file), 0, SEEK_SET) == 0; }

namespace {

// The interrupt guard. The handler reads these, so they are set only while the
// guarded signals are blocked.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
volatile sig_atomic_t guarded_fd = -1;
char guarded_name[4096];
struct sigaction earlier_action[NSIG];
bool guard_installed[NSIG];

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

// Blocks the guarded signals for the object's life.
class GuardedSignalsBlocked {
 public:
  GuardedSignalsBlocked() {
    const sigset_t set = EndingSignals();
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~GuardedSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// Only async-signal-safe calls: the file goes if its name still leads to it, then the
// earlier action is put back and the signal raised again, to be delivered with that
// action once this handler returns (it is blocked until then). So an earlier handler,
// such as the console's, which gives the terminal back, still runs.
void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  const int fd = guarded_fd;
  guarded_fd = -1;
  if (fd >= 0 && StillNamed(fd, guarded_name)) unlinkat(AT_FDCWD, guarded_name, 0);
  sigaction(signal_number, &earlier_action[signal_number], nullptr);
  guard_installed[signal_number] = false;
  raise(signal_number);
  errno = saved_errno;
}

void SetGuardedName(const std::string& name) {
  const std::size_t n = std::min(name.size(), sizeof guarded_name - 1);
  std::memcpy(guarded_name, name.data(), n);
  guarded_name[n] = '\0';
}

}  // namespace

void RawFile::GuardAgainstInterrupt(Handle file, const std::string& name) {
  const GuardedSignalsBlocked blocked;
  SetGuardedName(name);
  guarded_fd = static_cast<int>(file);
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_mask = EndingSignals();
  action.sa_flags = SA_RESTART;
  for (const int s : kEndingSignals) {
    if (guard_installed[s]) continue;
    struct sigaction earlier {};
    // A signal the process ignores (nohup) does not end it, and stays ignored.
    if (sigaction(s, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN) continue;
    earlier_action[s] = earlier;
    if (sigaction(s, &action, nullptr) == 0) guard_installed[s] = true;
  }
}

void RawFile::EndInterruptGuard() {
  const GuardedSignalsBlocked blocked;
  guarded_fd = -1;
  for (const int s : kEndingSignals) {
    if (!guard_installed[s]) continue;
    sigaction(s, &earlier_action[s], nullptr);
    guard_installed[s] = false;
  }
}

uint16_t RawFile::RenameHeld(Handle file, const std::string& from, const std::string& to, Handle replaced) {
  const GuardedSignalsBlocked blocked;  // the guard follows the file to its new name
  int rc;
  if (replaced != kNoHandle) {
    // `replaced` is held, so no other holder has put a file in its place: the rename
    // takes the name from it, a link of that name included, and leaves what it leads
    // to alone.
    rc = ::rename(from.c_str(), to.c_str());
  } else {
    rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      // No no-replace rename on this file system: a hard link, which fails when the
      // name exists, then the old name removed.
      rc = linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
      if (rc == 0) unlink(from.c_str());
    }
  }
  const int err = errno;
  if (replaced != kNoHandle) ::close(static_cast<int>(replaced));
  if (rc != 0) return err == EEXIST ? dos::kFileExists : DosCodeFromNative(err, dos::kAccessDenied);
  if (guarded_fd == static_cast<int>(file)) SetGuardedName(to);
  return 0;
}

uint16_t RawFile::EraseHeld(Handle file, const std::string& name) {
  const GuardedSignalsBlocked blocked;
  if (!StillNamed(static_cast<int>(file), name.c_str())) return dos::kFileNotFound;
  if (unlink(name.c_str()) != 0) return DosCodeFromNative(errno, dos::kAccessDenied);
  if (guarded_fd == static_cast<int>(file)) guarded_fd = -1;
  return 0;
}

}  // namespace platform
