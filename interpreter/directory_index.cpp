/*
 * Keeps a directory's names in one string and finds them through a hash table with linear probing.
 * Read and Add append a name to the string and let Place store a slot pointing at it; Find and
 * OtherTwin walk the slots of one hash and compare the names themselves. Remove only marks a slot,
 * so dead ones pile up until Add has Rebuild copy the live entries into a new table.
 */
#include "interpreter/directory_index.h"

#include <dirent.h>

#include <algorithm>
#include <bit>

namespace sonvia_cmd {
namespace {

// Room for `live` entries and as many again that the run adds while the removed slots
// still lengthen the probes: a quarter of the table in use at first, at most half.
std::size_t TableSize(std::size_t live) { return std::bit_ceil(std::max<std::size_t>(16, 4 * live + 4)); }

}  // namespace

template <typename Visit>
void DirectoryIndex::ForEachOfHash(std::uint64_t hash, Visit visit) const {
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  // The walk ends only at an empty slot; there is one because Add rebuilds before more than half
  // of the slots are taken.
  for (std::size_t i = hash & mask; slots_[i].state != kEmpty; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.state == kLive && slot.hash == hash && !visit(i)) return;
  }
}

bool DirectoryIndex::Read(const char* path) {
  DIR* dir = opendir(path);
  // A directory that cannot be opened leaves the index as it was, since nothing has been cleared
  // yet.
  if (dir == nullptr) return false;
  slots_.clear();
  names_.clear();
  live_ = used_ = 0;
  // Every name first, one after another, then the table at its final size.
  std::vector<Slot> read;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    read.push_back(Slot{CaseHash(name), names_.size(), name.size(), entry->d_type, kLive});
    names_ += name;
  }
  closedir(dir);
  slots_.assign(TableSize(read.size()), Slot{0, 0, 0, 0, kEmpty});
  for (const Slot& slot : read) Place(slot);
  return true;
}

std::size_t DirectoryIndex::Find(std::string_view name, std::uint64_t hash, bool* several) const {
  std::size_t exact = kNone, found = kNone;
  int matches = 0;
  ForEachOfHash(hash, [&](std::size_t entry) {
    const std::string_view candidate = Name(entry);
    if (!EqualsIgnoringCase(candidate, name)) return true;
    if (candidate == name) {
      exact = entry;
      // An exact match ends the walk, even after several case-blind ones, and leaves `several`
      // unwritten.
      return false;
    }
    if (++matches == 1) found = entry;
    return true;
  });
  if (exact != kNone) return exact;
  if (several != nullptr) *several = matches > 1;
  return matches == 1 ? found : kNone;
}

std::size_t DirectoryIndex::OtherTwin(std::string_view name, std::uint64_t hash, std::size_t except) const {
  std::size_t twin = kNone;
  ForEachOfHash(hash, [&](std::size_t entry) {
    if (entry != except && SameIgnoringCase(Name(entry), name)) twin = entry;
    return twin == kNone;
  });
  return twin;
}

std::string_view DirectoryIndex::Name(std::size_t entry) const {
  return std::string_view(names_).substr(slots_[entry].offset, slots_[entry].length);
}

unsigned char DirectoryIndex::Type(std::size_t entry) const { return static_cast<unsigned char>(slots_[entry].type); }

std::size_t DirectoryIndex::Add(std::string_view name, std::uint64_t hash, unsigned char type) {
  // With 16 slots the eighth can still be taken (2 * 8 = 16), but with eight used the next add
  // rebuilds first. An index without slots also comes here on its first add and gets 16.
  if (2 * (used_ + 1) > slots_.size()) Rebuild();
  const Slot slot{hash, names_.size(), name.size(), type, kLive};
  names_ += name;
  return Place(slot);
}

void DirectoryIndex::Remove(std::size_t entry) {
  // The slot stays taken, so that the probes passing it still reach what lies beyond.
  slots_[entry].state = kRemoved;
  --live_;
}

std::size_t DirectoryIndex::Place(const Slot& slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].state == kLive) i = (i + 1) & mask;
  // A removed slot taken again is already counted in used_.
  if (slots_[i].state == kEmpty) ++used_;
  slots_[i] = slot;
  ++live_;
  return i;
}

void DirectoryIndex::Rebuild() {
  std::vector<Slot> old;
  old.swap(slots_);
  std::string old_names;
  old_names.swap(names_);
  slots_.assign(TableSize(live_), Slot{0, 0, 0, 0, kEmpty});
  live_ = used_ = 0;
  for (Slot slot : old) {
    // Skipping removed slots leaves their names behind as well, and used_ ends up equal to live_
    // again.
    if (slot.state != kLive) continue;
    const std::size_t offset = names_.size();
    names_.append(old_names, slot.offset, slot.length);
    slot.offset = offset;
    Place(slot);
  }
}

}  // namespace sonvia_cmd
