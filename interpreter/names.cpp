#include "interpreter/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "interpreter/syntax.h"

namespace sonvia_cmd {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The one entry of `dir` equal to `name` without regard to case; nullopt for none or
// several, because picking one of several would touch a name nobody gave us.
std::optional<std::string> FindCaseBlind(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = readdir(d)) {
    if (EqualsIgnoringCase(entry->d_name, name) && ++matches == 1) found = entry->d_name;
  }
  closedir(d);
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string_view DirectoryPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::optional<std::string> ResolveName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (Exists(name)) return name;
  std::string resolved;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    const std::size_t end = slash == std::string::npos ? name.size() : slash;
    const std::string_view component = std::string_view(name).substr(start, end - start);
    if (component.empty() || component == "." || component == "..") {
      resolved += component;
    } else {
      std::string candidate = resolved + std::string(component);
      if (!Exists(candidate)) {
        const auto match = FindCaseBlind(resolved.empty() ? "." : resolved, component);
        if (!match) return std::nullopt;
        candidate = resolved + *match;
      }
      resolved = std::move(candidate);
    }
    if (slash == std::string::npos) return resolved;
    resolved += '/';
    start = slash + 1;
  }
}

int RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  // EINVAL (or ENOSYS on an old kernel) means the file system has no no-replace
  // rename; anything else is the real answer.
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return kNoSafeRename;
  return LinkThenUnlink(from, to);
}

int LinkThenUnlink(const std::string& from, const std::string& to) {
  struct stat before;
  if (lstat(from.c_str(), &before) != 0) return errno;
  if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
    const int err = errno;
    return err == EPERM || err == EOPNOTSUPP || err == EMLINK ? kNoSafeRename : err;
  }
  // Both names now lead to the file. The old name goes only while it still leads to
  // that same file: should it have been replaced meanwhile, both names stay.
  struct stat now;
  if (lstat(from.c_str(), &now) != 0 || now.st_dev != before.st_dev || now.st_ino != before.st_ino) return 0;
  if (unlink(from.c_str()) != 0) return errno;
  return 0;
}

}  // namespace sonvia_cmd
