// The file-system side of sonvia-cmd: finding a name regardless of letter case and
// renaming without ever replacing what is already there, nor making a name that
// differs from another one only in letter case. POSIX calls only; names are bytes and
// reach the system unchanged.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "interpreter/directory_index.h"

namespace sonvia_cmd {

// True when `name` holds "*" or "?". sonvia-cmd never expands them.
bool HasWildcard(std::string_view name);

// True when `name` holds "/" or "\".
bool HasSeparator(std::string_view name);

// The directory part of `path` up to and with its last "/", empty for a bare name.
std::string_view DirectoryPart(std::string_view path);

// RenameNoReplace's answer when the file system offers no rename that refuses to
// replace an existing name (and the name is a directory, or hard links are refused).
constexpr int kNoSafeRename = -1;
// Names::Rename's answers beside 0 and errno values: no entry matches the source (or
// several do and none exactly), and the new name is the source's own name.
constexpr int kSourceMissing = -2;
constexpr int kOwnName = -3;
// The source names no entry as written, and several in other letter case.
constexpr int kSourceAmbiguous = -4;

// Renames `from` to `to` only if `to` does not exist, in one step, so that nothing
// created meanwhile can be lost: the system's no-replace rename; where the file system
// lacks it, LinkThenUnlink for anything but a directory. 0, an errno value (EEXIST
// when `to` exists) or kNoSafeRename.
int RenameNoReplace(const char* from, const char* to);

// The fallback: a hard link under the new name (which fails when the name exists),
// then the old name removed. Not for directories.
int LinkThenUnlink(const char* from, const char* to);

// The names of the directories one run works in, looked up without regard to ASCII
// letter case, twins refused by the Unicode rule of case_fold.h. A directory is read once, at the first rename in it (which must know
// every name there to refuse a case twin) or the first look-up that needs more than
// the name as written, and kept in step with what the run renames and removes: a
// script of many lines reads each of its directories once, not once a line.
class Names {
 public:
  // `name` as it stands on disk: as written when that exists; otherwise every
  // component that does not exist as written is replaced by the one entry of its
  // directory that equals it without regard to case. nullopt when a component matches
  // no entry or more than one.
  std::optional<std::string> Resolve(std::string_view name);

  // Gives the entry `source` names the bare name `new_name` in its own directory. The
  // source is the entry as written, else its one case-blind match. Refused with EEXIST
  // when another entry of that directory is a twin of `new_name` (Twin() then names
  // it); a change of the source's own letter case is carried out. Never replaces
  // (RenameNoReplace). 0, kSourceMissing, kOwnName (nothing done), kNoSafeRename or an
  // errno value. Allocates nothing once its buffers have grown.
  int Rename(std::string_view source, std::string_view new_name);

  // The entry whose name made the last Rename refused with EEXIST, when the index knew
  // it (empty otherwise); valid until the next call.
  std::string_view Twin() const { return twin_; }

  // Removes the file (or link) `path`, a name as Resolve gives it. 0 or an errno value.
  int RemoveFile(const std::string& path);

  // Reads the directory `dir` ("" for the current one) now, while nothing waits for it,
  // rather than at the first rename there.
  void ReadAhead(std::string_view dir) { IndexOf(dir, true); }

 private:
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>()(path); }
  };
  // The index of `dir` ("" or a path ending in "/"), read first when `read` holds;
  // nullptr when it is not a directory that can be read (or, without `read`, has no
  // index yet).
  DirectoryIndex* IndexOf(std::string_view dir, bool read);
  // After an entry of this type left its name: paths through it may lead elsewhere now.
  void AfterMove(unsigned char type);
  // `dir` + `name` in `buffer`, as a name for the system; the buffer is storage only
  // (its size is not the name's).
  static const char* Joined(std::string& buffer, std::string_view dir, std::string_view name);

  std::map<std::pair<dev_t, ino_t>, DirectoryIndex> indexes_;  // one for each directory
  std::unordered_map<std::string, DirectoryIndex*, PathHash, std::equal_to<>> by_path_;  // the spellings met so far
  DirectoryIndex* current_ = nullptr;  // the index of "", once read
  std::string from_, to_, dir_, twin_;  // buffers kept for the run
};

}  // namespace sonvia_cmd
