// POSIX file system operations on names: the current directory, absolute paths,
// erasing. Names go to the system unchanged.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"

namespace platform {

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

void ChangeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(3);
    return;
  }
  if (chdir(std::string(path).c_str()) != 0) {
    // What is missing here is a directory: path not found.
    const uint16_t code = DosCodeFromNative(errno, 3);
    RaiseIoError(code == 2 ? 3 : code);
  }
}

std::string AbsolutePath(std::string_view path) {
  std::string full = !path.empty() && path[0] == '/' ? std::string(path) : CurrentDirectory() + "/" + std::string(path);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    const std::size_t j = std::min(full.find('/', i), full.size());
    const std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

void EraseFile(std::string_view name) {
  if (IoErrorPending()) return;
  if (name.empty() || unlink(std::string(name).c_str()) != 0) RaiseIoError(name.empty() ? 2 : DosCodeFromNative(errno, 5));
}

void OpenStandardOutput() {
  if (IoErrorPending()) return;
  if (const uint16_t code = FileFaults::Hit('o')) {
    RaiseIoError(code);
    return;
  }
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) {
    RaiseIoError(6);
  } else if ((flags & O_ACCMODE) == O_RDONLY) {
    RaiseIoError(5);
  }
}

}  // namespace platform
