// POSIX directory search over opendir, with DOS attributes made from the file type,
// the leading dot and the owner's write permission.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/dir_search.h"
#include "platform/errors.h"

namespace platform {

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

uint8_t AttributesOf(std::string_view name, bool directory, bool read_only) {
  uint8_t attr = directory ? kAttrDirectory : kAttrArchive;
  if (name.size() > 1 && name[0] == '.' && name != "..") attr |= kAttrHidden;
  if (read_only) attr |= kAttrReadOnly;
  return attr;
}

uint8_t AttributesOf(std::string_view name, const struct stat& st) {
  return AttributesOf(name, S_ISDIR(st.st_mode), (st.st_mode & S_IWUSR) == 0);
}

// The entry's kind as the listing gives it, where that is enough: not for a link,
// whose kind is its target's, nor where the file system does not say.
bool KindIsListed(unsigned char type) { return type != DT_UNKNOWN && type != DT_LNK; }

}  // namespace

struct DirSearch::Impl {
  DIR* dir = nullptr;
  int dir_fd = -1;
  std::string name_pattern;
  uint8_t mask = 0;
  SearchDetail detail = SearchDetail::kAllAttributes;
  ~Impl() {
    if (dir != nullptr) closedir(dir);
  }
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}
DirSearch::~DirSearch() = default;

bool DirSearch::First(std::string_view pattern, uint8_t mask, SearchDetail detail) {
  impl_ = std::make_unique<Impl>();
  impl_->mask = mask;
  impl_->detail = detail;
  const auto kept = static_cast<uint8_t>(detail == SearchDetail::kWithoutReadOnly ? ~kAttrReadOnly : 0xFF);
  const std::size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(pattern.substr(0, slash));
  const std::string_view last = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  if (last.empty()) {
    SetDosError(pattern.empty() ? dos::kFileNotFound : dos::kPathNotFound);
    return false;
  }
  if (!HasWildcard(last)) {
    // One name: look it up directly rather than reading the whole directory.
    const std::string path(pattern);
    struct stat st;
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) {
      SetDosError(errno == ENOENT ? NotFoundCode(path) : DosCodeFromNative(errno, dos::kFileNotFound));
      return false;
    }
    const uint8_t attr = AttributesOf(last, st) & kept;
    if (!MaskAdmits(attr, mask)) {
      SetDosError(dos::kFileNotFound);
      return false;
    }
    entry_ = DirEntry{std::string(last), attr};
    SetDosError(0);
    return true;
  }
  impl_->dir = opendir(dir.c_str());
  if (impl_->dir == nullptr) {
    // What is missing here is the directory: path not found.
    const uint16_t code = DosCodeFromNative(errno, dos::kPathNotFound);
    SetDosError(code == dos::kFileNotFound ? dos::kPathNotFound : code);
    return false;
  }
  impl_->dir_fd = dirfd(impl_->dir);
  impl_->name_pattern = std::string(last);
  if (Next()) return true;
  SetDosError(dos::kFileNotFound);
  return false;
}

bool DirSearch::Next() {
  Impl& s = *impl_;
  if (s.dir == nullptr) {
    SetDosError(dos::kNoMoreFiles);
    return false;
  }
  while (const dirent* d = readdir(s.dir)) {
    const std::string_view name = d->d_name;
    if (!Matches(s.name_pattern, name)) continue;
    uint8_t attr;
    if (s.detail == SearchDetail::kWithoutReadOnly && KindIsListed(d->d_type)) {
      // Without the read-only bit the listing says all: no stat for each entry.
      attr = AttributesOf(name, d->d_type == DT_DIR, false);
    } else {
      struct stat st;
      if (fstatat(s.dir_fd, d->d_name, &st, 0) != 0 && fstatat(s.dir_fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      attr = AttributesOf(name, st);
      if (s.detail == SearchDetail::kWithoutReadOnly) attr &= ~kAttrReadOnly;
    }
    if (!MaskAdmits(attr, s.mask)) continue;
    entry_ = DirEntry{std::string(name), attr};
    SetDosError(0);
    return true;
  }
  closedir(s.dir);
  s.dir = nullptr;
  SetDosError(dos::kNoMoreFiles);
  return false;
}

}  // namespace platform
