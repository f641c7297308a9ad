// POSIX file system: text files over file descriptors with our own buffers, directory
// search over opendir, the current directory. Names go to the system unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/file_faults.h"

namespace platform {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
enum class Mode { kClosed, kRead, kWrite };
}  // namespace

struct TextFile::Impl {
  int fd = -1;
  Mode mode = Mode::kClosed;
  std::vector<char> buffer = std::vector<char>(kBufferSize);
  std::size_t pos = 0, len = 0;
  bool at_eof = false;

  // Makes at least one byte available; false at the end or on a read error.
  bool Fill() {
    if (pos < len) return true;
    if (at_eof) return false;
    pos = len = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n > 0) {
        len = static_cast<std::size_t>(n);
        return true;
      }
      if (n == 0) {
        at_eof = true;
        return false;
      }
      if (errno == EINTR) continue;
      RaiseIoError(100);
      at_eof = true;
      return false;
    }
  }

  bool FlushBuffer() {
    std::size_t done = 0;
    while (done < len) {
      const ssize_t n = ::write(fd, buffer.data() + done, len - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        RaiseIoError(101);
        len = 0;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    len = 0;
    return true;
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}

TextFile::~TextFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
}

void TextFile::Assign(std::string_view name) { name_ = std::string(name); }

bool TextFile::IsOpen() const { return impl_->mode != Mode::kClosed; }

namespace {

int OpenChecked(const std::string& name, int flags) {
  if (const uint16_t code = FileFaults::Hit('o')) {
    RaiseIoError(code);
    return -1;
  }
  if (name.empty()) {
    RaiseIoError(2);
    return -1;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    RaiseIoError(errno == ENOENT ? NotFoundCode(name) : DosCodeFromNative(errno, 5));
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    RaiseIoError(5);
    return -1;
  }
  return fd;
}

}  // namespace

void TextFile::Reset() {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  const int fd = OpenChecked(name_, O_RDONLY);
  if (fd < 0) return;
  impl_->fd = fd;
  impl_->mode = Mode::kRead;
  impl_->pos = impl_->len = 0;
  impl_->at_eof = false;
}

void TextFile::Rewrite() {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  const int fd = OpenChecked(name_, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) return;
  impl_->fd = fd;
  impl_->mode = Mode::kWrite;
  impl_->pos = impl_->len = 0;
}

std::string TextFile::ReadLine(std::size_t limit) {
  std::string line;
  if (IoErrorPending()) return line;
  if (impl_->mode != Mode::kRead) {
    RaiseIoError(104);
    return line;
  }
  if (const uint16_t code = FileFaults::Hit('r')) {
    RaiseIoError(code);
    return line;
  }
  Impl& f = *impl_;
  while (f.Fill()) {
    const char* begin = f.buffer.data() + f.pos;
    const char* end = f.buffer.data() + f.len;
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
    const std::size_t room = limit > line.size() ? limit - line.size() : 0;
    line.append(begin, std::min<std::size_t>(room, static_cast<std::size_t>(stop - begin)));
    f.pos += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    const char terminator = *stop;
    ++f.pos;
    if (terminator == '\r' && f.Fill() && f.buffer[f.pos] == '\n') ++f.pos;
    break;
  }
  return line;
}

bool TextFile::AtEnd() {
  if (IoErrorPending()) return true;
  if (impl_->mode != Mode::kRead) {
    RaiseIoError(104);
    return true;
  }
  if (!impl_->Fill()) return true;
  return impl_->buffer[impl_->pos] == kEndOfFileMark;
}

void TextFile::WriteLine(std::string_view line) {
  if (IoErrorPending()) return;
  if (impl_->mode != Mode::kWrite) {
    RaiseIoError(105);
    return;
  }
  if (const uint16_t code = FileFaults::Hit('w')) {
    RaiseIoError(code);
    return;
  }
  Impl& f = *impl_;
  auto put = [&f](std::string_view bytes) {
    while (!bytes.empty()) {
      if (f.len == f.buffer.size() && !f.FlushBuffer()) return false;
      const std::size_t n = std::min(bytes.size(), f.buffer.size() - f.len);
      std::memcpy(f.buffer.data() + f.len, bytes.data(), n);
      f.len += n;
      bytes.remove_prefix(n);
    }
    return true;
  };
  if (put(line)) put("\r\n");
}

void TextFile::Close() {
  if (IoErrorPending()) return;
  Impl& f = *impl_;
  if (f.mode == Mode::kClosed) {
    RaiseIoError(103);
    return;
  }
  if (f.mode == Mode::kWrite) f.FlushBuffer();
  if (::close(f.fd) != 0 && f.mode == Mode::kWrite) RaiseIoError(101);
  f.fd = -1;
  f.mode = Mode::kClosed;
  f.pos = f.len = 0;
}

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
