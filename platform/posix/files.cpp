// POSIX file system: the raw calls under text files (file descriptors), directory
// search over opendir, the current directory. Names go to the system unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/raw_file.h"

namespace platform {

// --- Raw file calls for text_file.cpp ----------------------------------------------

RawFile::Handle RawFile::Open(const std::string& name, bool write, uint16_t& code) {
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

// --- Directory search -------------------------------------------------------------

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// DOS-style match of * and ?, letter case as the file system has it.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

uint8_t AttributesOf(std::string_view name, const struct stat& st) {
  uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
  else attr |= kAttrArchive;
  if (name.size() > 1 && name[0] == '.' && name != "..") attr |= kAttrHidden;
  if ((st.st_mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  return attr;
}

bool Admitted(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrVolumeId | kAttrDirectory;
  return (attr & kSpecial & ~mask) == 0;
}

}  // namespace

struct DirSearch::Impl {
  DIR* dir = nullptr;
  int dir_fd = -1;
  std::string name_pattern;
  uint8_t mask = 0;
  ~Impl() {
    if (dir != nullptr) closedir(dir);
  }
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}
DirSearch::~DirSearch() = default;

bool DirSearch::First(std::string_view pattern, uint8_t mask) {
  impl_ = std::make_unique<Impl>();
  impl_->mask = mask;
  const std::size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(pattern.substr(0, slash));
  const std::string_view last = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  if (last.empty()) {
    SetDosError(pattern.empty() ? 2 : 3);
    return false;
  }
  if (!HasWildcard(last)) {
    // One name: look it up directly rather than reading the whole directory.
    const std::string path(pattern);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) {
      SetDosError(errno == ENOTDIR || errno == ENAMETOOLONG ? 3 : 2);
      return false;
    }
    const uint8_t attr = AttributesOf(last, st);
    if (!Admitted(attr, mask)) {
      SetDosError(2);
      return false;
    }
    entry_ = DirEntry{std::string(last), attr};
    SetDosError(0);
    return true;
  }
  impl_->dir = opendir(dir.c_str());
  if (impl_->dir == nullptr) {
    SetDosError(3);
    return false;
  }
  impl_->dir_fd = dirfd(impl_->dir);
  impl_->name_pattern = std::string(last);
  if (Next()) return true;
  SetDosError(2);
  return false;
}

bool DirSearch::Next() {
  Impl& s = *impl_;
  if (s.dir == nullptr) {
    SetDosError(18);
    return false;
  }
  while (const dirent* d = readdir(s.dir)) {
    const std::string_view name = d->d_name;
    if (!Matches(s.name_pattern, name)) continue;
    struct stat st;
    if (fstatat(s.dir_fd, d->d_name, &st, 0) != 0 && fstatat(s.dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const uint8_t attr = AttributesOf(name, st);
    if (!Admitted(attr, s.mask)) continue;
    entry_ = DirEntry{std::string(name), attr};
    SetDosError(0);
    return true;
  }
  closedir(s.dir);
  s.dir = nullptr;
  SetDosError(18);
  return false;
}

// --- Directories and paths ---------------------------------------------------------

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
    RaiseIoError(errno == EACCES ? 5 : 3);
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

}  // namespace platform
