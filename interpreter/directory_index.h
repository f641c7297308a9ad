// The names of one directory, found without regard to letter case: what lets
// sonvia-cmd read a directory once for a whole script instead of once a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/case_fold.h"

namespace sonvia_cmd {

// An open-addressing table of CaseHash values over one buffer holding the names, so a
// look-up touches a line or two of memory and a directory of 100,000 entries takes
// about seven megabytes. The hash is that of the twin rule (SameIgnoringCase), which
// every pair of names equal without regard to ASCII case also meets, so one table
// serves both questions. Each call takes the name's hash, so that a line hashes each
// of its names once. Entries are named by handles; Add may move entries, which voids
// every handle taken before it.
class DirectoryIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Reads the entries of the directory `path` (without "." and ".."), replacing what
  // the index held; false when it cannot be listed.
  bool Read(const char* path);

  // The entry `name`: the exact one, else the one entry equal to it without regard to
  // ASCII case; kNone for none, and for several, since picking one of several would
  // touch a name nobody gave (`several` then says so, when given). `hash` is
  // CaseHash(name).
  std::size_t Find(std::string_view name, std::uint64_t hash, bool* several = nullptr) const;
  std::size_t Find(std::string_view name) const { return Find(name, CaseHash(name)); }
  // The entry other than `except` (a handle or kNone) that is a twin of `name`
  // (SameIgnoringCase), kNone when there is none.
  std::size_t OtherTwin(std::string_view name, std::uint64_t hash, std::size_t except) const;
  bool HasOther(std::string_view name, std::size_t except) const {
    return OtherTwin(name, CaseHash(name), except) != kNone;
  }

  // Where the look-ups of `hash` begin, for the caller to bring into the cache early
  // (__builtin_prefetch, which never faults): in a large directory each look-up is a
  // cache miss, and two asked together cost about one.
  const void* PlaceOf(std::uint64_t hash) const {
    return slots_.empty() ? nullptr : &slots_[hash & (slots_.size() - 1)];
  }
  std::string_view Name(std::size_t entry) const;
  unsigned char Type(std::size_t entry) const;  // as readdir gives it (DT_REG, DT_DIR, ...)

  // Adds an entry and gives its handle; `name` must be shorter than 64 KiB, as every
  // name a directory can hold is.
  std::size_t Add(std::string_view name, std::uint64_t hash, unsigned char type);
  std::size_t Add(std::string_view name, unsigned char type) { return Add(name, CaseHash(name), type); }
  void Remove(std::size_t entry);
  std::size_t size() const { return live_; }

 private:
  enum : std::uint8_t { kEmpty, kLive, kRemoved };
  struct Slot {
    std::uint64_t hash;
    std::uint64_t offset : 40;  // into names_
    std::uint64_t length : 16;
    std::uint64_t type : 6;
    std::uint64_t state : 2;
  };

  // Calls visit(handle) for every live entry of hash `hash`, until it returns false.
  template <typename Visit>
  void ForEachOfHash(std::uint64_t hash, Visit visit) const;
  std::size_t Place(const Slot& slot);
  // A table for the live entries with room to grow, and their names packed again.
  void Rebuild();

  std::vector<Slot> slots_;  // a power of two long, at most half of it in use
  std::string names_;
  std::size_t live_ = 0, used_ = 0;  // used_ counts removed slots too: they lengthen probes
};

}  // namespace sonvia_cmd
