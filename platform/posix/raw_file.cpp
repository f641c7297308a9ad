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

RawFile::Handle RawFile::Open(const std::string& name, bool write, uint16_t& code, Sharing) {
  const int flags = write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    code = errno == ENOENT ? NotFoundCode(name) : DosCodeFromNative(errno, 5);
    return kNoHandle;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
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
