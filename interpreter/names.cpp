#include "interpreter/names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/byte_scan.h"

namespace sonvia_cmd {
namespace {

bool Exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool Exists(const std::string& path) { return Exists(path.c_str()); }

constexpr platform::ByteSet kWildcards{{'*', '*'}, {'?', '?'}};
constexpr platform::ByteSet kSeparators{{'/', '/'}, {'\\', '\\'}};

}  // namespace

bool HasWildcard(std::string_view name) {
  return platform::FindFirst<kWildcards>(name.data(), name.size()) < name.size();
}

bool HasSeparator(std::string_view name) {
  return platform::FindFirst<kSeparators>(name.data(), name.size()) < name.size();
}

std::string_view DirectoryPart(std::string_view path) {
  const void* slash = path.empty() ? nullptr : memrchr(path.data(), '/', path.size());
  return slash == nullptr ? std::string_view() : path.substr(0, static_cast<const char*>(slash) - path.data() + 1);
}

const char* Names::Joined(std::string& buffer, std::string_view dir, std::string_view name) {
  // The buffer only grows; copied by hand, as assign and append took a tenth of a
  // rename line's instructions between them.
  const std::size_t size = dir.size() + name.size();
  if (buffer.size() <= size) buffer.resize(size + 1);
  char* const out = buffer.data();
  if (!dir.empty()) std::memcpy(out, dir.data(), dir.size());
  if (!name.empty()) std::memcpy(out + dir.size(), name.data(), name.size());
  out[size] = '\0';
  return out;
}

DirectoryIndex* Names::IndexOf(std::string_view dir, bool read) {
  if (dir.empty() && current_ != nullptr) return current_;
  if (const auto known = by_path_.find(dir); known != by_path_.end()) return known->second;
  const char* const path = dir.empty() ? "." : Joined(dir_, dir, "");
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
  auto it = indexes_.find(key);
  if (it == indexes_.end()) {
    DirectoryIndex index;
    if (!read || !index.Read(path)) return nullptr;
    it = indexes_.emplace(key, std::move(index)).first;
  }
  by_path_.emplace(dir, &it->second);
  // The current directory's spelling is never forgotten (AfterMove) and the indexes
  // never move, so its index is kept at hand: nearly every line asks for it.
  if (dir.empty()) current_ = &it->second;
  return &it->second;
}

void Names::AfterMove(unsigned char type) {
  // A file's move changes no path but its own; a directory's or a link's (or one of
  // unknown type) may change what a remembered spelling leads to. The current
  // directory is held by the process, whatever its entries are called.
  if (type == DT_REG) return;
  std::erase_if(by_path_, [](const auto& known) { return !known.first.empty(); });
}

std::optional<std::string> Names::Resolve(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (Exists(Joined(from_, name, ""))) return std::string(name);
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
        const DirectoryIndex* index = IndexOf(resolved, true);
        const std::size_t match = index != nullptr ? index->Find(component) : DirectoryIndex::kNone;
        if (match == DirectoryIndex::kNone) return std::nullopt;
        candidate = resolved;
        candidate += index->Name(match);
      }
      resolved = std::move(candidate);
    }
    if (slash == std::string::npos) return resolved;
    resolved += '/';
    start = slash + 1;
  }
}

int Names::Rename(std::string_view source, std::string_view new_name) {
  twin_.clear();
  std::string_view dir = DirectoryPart(source);
  const std::string_view base = source.substr(dir.size());
  DirectoryIndex* index = IndexOf(dir, true);
  std::string resolved_dir;
  if (index == nullptr && !dir.empty()) {
    std::optional<std::string> found = Resolve(dir);
    if (!found) return kSourceMissing;
    if (*found != dir) {
      resolved_dir = std::move(*found);
      dir = resolved_dir;
      index = IndexOf(dir, true);
    }
  }
  if (index == nullptr) {
    // A directory that cannot be listed: only the names as written can be used.
    if (base == new_name) return kOwnName;
    const int err = RenameNoReplace(Joined(from_, dir, base), Joined(to_, dir, new_name));
    return err == ENOENT || err == ENOTDIR ? kSourceMissing : err;
  }
  // The new name's place is asked for before the source is looked up: the two misses
  // of a large directory overlap.
  const std::uint64_t new_hash = CaseHash(new_name);
  __builtin_prefetch(index->PlaceOf(new_hash));
  bool several = false;
  std::size_t from = index->Find(base, CaseHash(base), &several);
  if (from == DirectoryIndex::kNone || index->Name(from) != base) {
    // The index may be older than a file made by someone else since; the name as
    // written always wins.
    if (Exists(Joined(from_, dir, base))) {
      from = index->Add(base, DT_UNKNOWN);
    } else if (from == DirectoryIndex::kNone) {
      return several ? kSourceAmbiguous : kSourceMissing;
    }
  }
  if (index->Name(from) == new_name) return kOwnName;
  if (const std::size_t twin = index->OtherTwin(new_name, new_hash, from); twin != DirectoryIndex::kNone) {
    twin_.assign(index->Name(twin));
    return EEXIST;
  }
  const int err = RenameNoReplace(Joined(from_, dir, index->Name(from)), Joined(to_, dir, new_name));
  if (err == 0 || err == ENOENT) {
    const unsigned char type = index->Type(from);
    index->Remove(from);
    if (err == ENOENT) return kSourceMissing;
    index->Add(new_name, new_hash, type);
    AfterMove(type);
  } else if (err == EEXIST) {
    index->Add(new_name, new_hash, DT_UNKNOWN);
  }
  return err;
}

int Names::RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) != 0) return errno;
  const std::string_view dir = DirectoryPart(path);
  if (DirectoryIndex* index = IndexOf(std::string(dir), false)) {
    const std::string_view base = std::string_view(path).substr(dir.size());
    const std::size_t entry = index->Find(base);
    if (entry != DirectoryIndex::kNone && index->Name(entry) == base) {
      const unsigned char type = index->Type(entry);
      index->Remove(entry);
      AfterMove(type);
    }
  }
  return 0;
}

int RenameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  // EINVAL (or ENOSYS on an old kernel) means the file system has no no-replace
  // rename; anything else is the real answer.
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  struct stat st;
  if (lstat(from, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return kNoSafeRename;
  return LinkThenUnlink(from, to);
}

int LinkThenUnlink(const char* from, const char* to) {
  struct stat before;
  if (lstat(from, &before) != 0) return errno;
  if (linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0) {
    const int err = errno;
    return err == EPERM || err == EOPNOTSUPP || err == EMLINK ? kNoSafeRename : err;
  }
  // Both names now lead to the file. The old name goes only while it still leads to
  // that same file: should it have been replaced meanwhile, both names stay.
  struct stat now;
  if (lstat(from, &now) != 0 || now.st_dev != before.st_dev || now.st_ino != before.st_ino) return 0;
  if (unlink(from) != 0) return errno;
  return 0;
}

}  // namespace sonvia_cmd
