// POSIX file system operations on names: the current directory, absolute paths,
// making directories, attributes, erasing, standard output as a stream. Names go to
// the system unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"

namespace platform {

namespace {

std::optional<std::string> ReadCurrentDirectory() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
  return std::string(buf.data());
}

}  // namespace

std::string CurrentDirectory() { return ReadCurrentDirectory().value_or("."); }

void ChangeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(dos::kPathNotFound);
    return;
  }
  if (chdir(std::string(path).c_str()) != 0) {
    // What is missing here is a directory: path not found.
    const uint16_t code = DosCodeFromNative(errno, dos::kPathNotFound);
    RaiseIoError(code == dos::kFileNotFound ? dos::kPathNotFound : code);
  }
}

std::optional<std::string> FullPath(std::string_view path) {
  std::string full;
  if (!path.empty() && path[0] == '/') {
    full = path;
  } else {
    const std::optional<std::string> current = ReadCurrentDirectory();
    if (!current) return std::nullopt;
    full = *current + "/" + std::string(path);
  }
  // By the text alone: ".." takes away the level before it, even where that is a link.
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
  // As on Windows, a path that ends in the separator names no file and keeps it.
  if (result.empty() || path.ends_with('/')) result += "/";
  return result;
}

std::string AbsolutePath(std::string_view path) {
  std::optional<std::string> full = FullPath(path);
  if (!full) return std::string(path);
  if (full->size() > 1 && full->back() == '/') full->pop_back();
  return *full;
}

void MakeDirectory(std::string_view path) {
  if (IoErrorPending()) return;
  if (path.empty()) {
    RaiseIoError(dos::kPathNotFound);
    return;
  }
  if (mkdir(std::string(path).c_str(), 0777) != 0) {
    // A missing level on the way is "path not found" to DOS, not "file not found".
    RaiseIoError(errno == ENOENT ? dos::kPathNotFound : DosCodeFromNative(errno, dos::kAccessDenied));
  }
}

void SetAttributes(std::string_view name, uint8_t attr) {
  const std::string path(name);
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) {
    SetDosError(path.empty()       ? dos::kFileNotFound
                : errno == ENOENT ? NotFoundCode(path)
                                  : DosCodeFromNative(errno, dos::kAccessDenied));
    return;
  }
  // A symbolic link is a name of its own: nothing is changed through it. Its own
  // permissions have no say on Linux, so it counts as writable and cannot be made
  // read-only.
  if (S_ISLNK(st.st_mode)) {
    SetDosError((attr & kAttrReadOnly) != 0 ? dos::kAccessDenied : 0);
    return;
  }
  mode_t mode = st.st_mode & 07777;
  const mode_t wanted = (attr & kAttrReadOnly) != 0 ? mode & ~S_IWUSR : mode | S_IWUSR;
  // Unchanged is no change: nothing to ask, so another owner's file is no failure.
  SetDosError(wanted == mode || chmod(path.c_str(), wanted) == 0 ? 0 : DosCodeFromNative(errno, dos::kAccessDenied));
}

void EraseFile(std::string_view name) {
  if (IoErrorPending()) return;
  if (name.empty() || unlink(std::string(name).c_str()) != 0)
    RaiseIoError(name.empty() ? dos::kFileNotFound : DosCodeFromNative(errno, dos::kAccessDenied));
}

bool EntryExists(std::string_view path) {
  struct stat st;
  return !path.empty() && lstat(std::string(path).c_str(), &st) == 0;
}

bool ForEachName(std::string_view dir, const std::function<void(std::string_view name)>& each) {
  DIR* const listing = opendir(dir.empty() ? "." : std::string(dir).c_str());
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") each(name);
  }
  closedir(listing);
  return true;
}

namespace {

std::optional<std::string> IdentityOfDirectory(const std::string& path) {
  struct stat st;
  if (stat(path.empty() ? "." : path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The one entry of `dir` that equals `part` regardless of ASCII letter case.
std::optional<std::string> OneEntryLike(const std::string& dir, std::string_view part) {
  std::optional<std::string> found;
  bool several = false;
  ForEachName(dir, [&](std::string_view name) {
    if (!EqualsIgnoringAsciiCase(name, part)) return;
    several = several || found.has_value();
    found = std::string(name);
  });
  if (several) return std::nullopt;
  return found;
}

}  // namespace

std::optional<FoundDirectory> FindDirectory(std::string_view dir) {
  std::string path(dir);
  if (std::optional<std::string> identity = IdentityOfDirectory(path)) return FoundDirectory{path, *identity};
  // Part by part, as sonvia-cmd looks a name up.
  std::string resolved;
  std::size_t start = 0;
  while (start < dir.size()) {
    const std::size_t slash = std::min(dir.find('/', start), dir.size());
    const std::string_view part = dir.substr(start, slash - start);
    if (part.empty() || part == "." || part == ".." || EntryExists(resolved + std::string(part))) {
      resolved += part;
    } else {
      const std::optional<std::string> entry = OneEntryLike(resolved, part);
      if (!entry) return std::nullopt;
      resolved += *entry;
    }
    if (slash < dir.size()) resolved += '/';
    start = slash + 1;
  }
  if (std::optional<std::string> identity = IdentityOfDirectory(resolved)) return FoundDirectory{resolved, *identity};
  return std::nullopt;
}

void PathAsInterpreted(std::string_view path_text, InterpretedPath& path) {
  // sonvia-cmd takes names as they are; "/" alone separates. memrchr, not rfind: the
  // check after a run asks this of every ren line, and rfind goes a byte at a time.
  const void* const slash = path_text.empty() ? nullptr : memrchr(path_text.data(), '/', path_text.size());
  const std::size_t name_start = slash == nullptr ? 0 : static_cast<const char*>(slash) - path_text.data() + 1;
  path.directory.assign(path_text.substr(0, name_start));
  path.name.assign(path_text.substr(name_start));
}

std::vector<std::string> EntriesNamedLike(std::string_view name) {
  std::vector<std::string> found;
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (IsAsciiLetter(name[i])) letters.push_back(i);
  // Up to 2^10 spellings, each a look-up that costs what a few entries of a listing
  // do: far less than the listing of a large folder, and the same for a small one.
  constexpr std::size_t kMostLetters = 10;
  if (letters.size() > kMostLetters) {
    ForEachName("", [&](std::string_view entry) {
      if (EqualsIgnoringAsciiCase(entry, name)) found.emplace_back(entry);
    });
    std::stable_partition(found.begin(), found.end(), [&](const std::string& entry) { return entry == name; });
    return found;
  }
  // The spelling as given first: mask 0. A file system that ignores case finds one
  // entry under every spelling; it counts once.
  std::vector<std::pair<dev_t, ino_t>> seen;
  std::string spelling(name);
  for (std::size_t mask = 0; mask < (std::size_t{1} << letters.size()); ++mask) {
    for (std::size_t bit = 0; bit < letters.size(); ++bit) {
      const char c = name[letters[bit]];
      spelling[letters[bit]] = (mask >> bit & 1) != 0 ? static_cast<char>(c ^ 0x20) : c;
    }
    struct stat st;
    if (fstatat(AT_FDCWD, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    found.push_back(spelling);
  }
  return found;
}

void OpenStandardOutput() {
  if (IoErrorPending()) return;
  if (const uint16_t code = FileFaultFor(FileOperation::kOpen)) {
    RaiseIoError(code);
    return;
  }
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0) {
    RaiseIoError(dos::kInvalidHandle);
  } else if ((flags & O_ACCMODE) == O_RDONLY) {
    RaiseIoError(dos::kAccessDenied);
  }
}

}  // namespace platform
