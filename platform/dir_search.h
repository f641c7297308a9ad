// Directory search in the DOS manner: a wildcard pattern and an attribute mask, each
// entry's name and DOS attributes. One implementation per platform (dir_search.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Attribute bits of a directory entry, as DOS numbers them.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeId = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrAnyFile = 0x3F;

// True when an entry with `attr` is returned by a search with `mask`: plain files
// always, hidden, system, volume-label and directory entries only when the mask
// admits them.
constexpr bool MaskAdmits(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kSpecial = kAttrHidden | kAttrSystem | kAttrVolumeId | kAttrDirectory;
  return (attr & kSpecial & ~mask) == 0;
}

// One entry of a directory search.
struct DirEntry {
  std::string name;   // the entry's own name, without directory
  uint8_t attr = 0;
};

// What a search finds out about each entry. kWithoutReadOnly leaves kAttrReadOnly out
// (always clear): on POSIX that bit costs a stat of each entry, while the kind comes
// with the listing wherever the file system gives it.
enum class SearchDetail { kAllAttributes, kWithoutReadOnly };

// A directory search in the DOS manner: a pattern (directory part plus a name that may
// hold * and ?; "*.*" matches every name) and an attribute mask. Plain files always
// match; hidden, system, volume-label and directory entries only when the mask admits
// them. First and Next set DosError: 0 with an entry, 18 when none is left, 2 or 3
// when the pattern names nothing.
class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  bool First(std::string_view pattern, uint8_t mask, SearchDetail detail = SearchDetail::kAllAttributes);
  bool Next();
  const DirEntry& entry() const { return entry_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DirEntry entry_;
};

}  // namespace platform
