// POSIX raw file calls under file objects: file descriptors. Names go to the system
// unchanged. POSIX has no sharing modes, so every open for reading is the same.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  }
  return O_RDONLY;
}

}  // namespace

RawFile::Handle RawFile::Open(const std::string& name, OpenMode mode, uint16_t& code, Sharing) {
  int fd;
  do {
    fd = ::open(name.c_str(), FlagsOf(mode) | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (mode == OpenMode::kReadRegular && errno == ELOOP) code = 5;  // a symbolic link
    else code = errno == ENOENT ? NotFoundCode(name) : DosCodeFromNative(errno, 5);
    return kNoHandle;
  }
  struct stat st;
  const bool stated = fstat(fd, &st) == 0;
  if ((stated && S_ISDIR(st.st_mode)) || (mode == OpenMode::kReadRegular && (!stated || !S_ISREG(st.st_mode)))) {
    ::close(fd);
    code = 5;
    return kNoHandle;
  }
  return fd;
}

RawFile::Handle RawFile::OpenStandardInput(uint16_t& code) {
  const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    code = DosCodeFromNative(errno, 6);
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

}  // namespace platform
