// What the interpreter made of the rename script.
#include "tool/rename_check.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tool/batch_text.h"
#include "tool/convert.h"
#include "tool/script_encoding.h"

namespace tool {

std::string_view NotDoneText(NotDone reason) {
  switch (reason) {
    case NotDone::kNotFound: return "not found";
    case NotDone::kNewNameExists: return "the new name exists";
    case NotDone::kInterpreterEnded: return "the interpreter ended";
    case NotDone::kRefused: return "refused by the interpreter";
  }
  return {};
}

// --- FolderNames -------------------------------------------------------------------------

uint32_t FolderNames::HashOf(std::string_view name) {
  // FNV-1a over the letters in one case, so that names equal regardless of case meet.
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(platform::AsciiLowerCase(c))) * 16777619u;
  // FNV's low bits, which pick the slot, are mixed poorly for names that differ in
  // their last few bytes (track numbers): the high bits are folded into them.
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  return hash;
}

// Slots ahead of the one being filled or read whose cache lines are asked for.
constexpr std::size_t kPrefetchDistance = 8;

FolderNames::FolderNames(std::string path) : path_(std::move(path)) {
  std::vector<Slot> read;
  listed_ = platform::ForEachName(path_, [&](std::string_view name) {
    read.push_back(Slot{HashOf(name), static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()), true, true});
    names_.append(name);
  });
  std::size_t size = 16;
  while (size < (read.size() + 1) * 3) size *= 2;
  slots_.assign(size, Slot{});
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (i + kPrefetchDistance < read.size()) __builtin_prefetch(&slots_[read[i + kPrefetchDistance].hash & (size - 1)], 1);
    Insert(read[i]);
  }
}

FolderNames::Found FolderNames::Look(std::string_view name, uint32_t hash) const {
  Found found;
  if (!listed_) {
    // An unread folder tells nothing of other letter cases.
    const std::string key(name);
    const auto changed = changes_.find(key);
    found.exact = changed != changes_.end() ? changed->second : platform::EntryExists(path_ + key);
    found.like = found.exact ? 1 : 0;
    return found;
  }
  if (slots_.empty()) return found;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash != hash || !slot.live) continue;
    const std::string_view entry = NameOf(slot);
    if (!platform::EqualsIgnoringAsciiCase(entry, name)) continue;
    ++found.like;
    found.exact = found.exact || entry == name;
  }
  return found;
}

void FolderNames::Add(std::string_view name, uint32_t hash) {
  if (!listed_) {
    changes_[std::string(name)] = true;
    return;
  }
  if ((used_slots_ + 1) * 2 > slots_.size()) Grow();
  // Names are file names, far shorter than 64 KiB.
  Insert(Slot{hash, static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()), true, true});
  names_.append(name);
}

void FolderNames::Remove(std::string_view name, uint32_t hash) {
  if (!listed_) {
    changes_[std::string(name)] = false;
    return;
  }
  if (slots_.empty()) return;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i].used; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.hash == hash && slot.live && NameOf(slot) == name) {
      slot.live = false;
      --live_slots_;
      return;
    }
  }
}

void FolderNames::Insert(const Slot& slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].used) i = (i + 1) & mask;
  slots_[i] = slot;
  ++used_slots_;
  ++live_slots_;
}

void FolderNames::Grow() {
  std::size_t size = 16;
  while (size < (live_slots_ + 1) * 3) size *= 2;
  std::vector<Slot> old(size, Slot{});
  old.swap(slots_);
  used_slots_ = live_slots_ = 0;
  for (const Slot& slot : old)
    if (slot.used && slot.live) Insert(slot);
}

// --- The check ---------------------------------------------------------------------------

namespace {

// One ren line, judged: its names as the file system keeps them (views into the
// check's blocks of names), and the folder they are in.
struct Rename {
  uint32_t folder;
  uint32_t source, source_length, target, target_length;
  uint32_t source_hash, target_hash;  // FolderNames::HashOf
  bool interpreted;                   // false when the names hold what no name on disk can
};

// The two names of a ren line's text (decoded already) as the interpreter reads them,
// "%%" as "%", into `path` and `new_name`; false for no ren line.
bool NamesOfRenameText(std::string_view text, std::string& path, std::string& new_name) {
  const std::optional<QuotedNames> quoted = SplitRenameLine(text);
  if (!quoted) return false;
  NameOfBatchText(quoted->path, path);
  NameOfBatchText(quoted->new_name, new_name);
  return true;
}

class Check {
 public:
  Check(bool interpreter_failed, unsigned code_page) : interpreter_failed_(interpreter_failed), code_page_(code_page) {}

  // Takes one ren line of ours.
  void AddLine(std::string_view line) {
    Rename r{};
    r.interpreted = ScriptTextAsNames(line, text_, code_page_) && Interpret(text_);
    if (r.interpreted) {
      r.folder = FolderOf(source_.directory);
      r.source = Keep(source_.name);
      r.source_length = static_cast<uint32_t>(source_.name.size());
      r.target = Keep(target_.name);
      r.target_length = static_cast<uint32_t>(target_.name.size());
      r.source_hash = FolderNames::HashOf(source_.name);
      r.target_hash = FolderNames::HashOf(target_.name);
    }
    renames_.push_back(r);
  }

  std::size_t renames() const { return renames_.size(); }

  // The renames not done, by their place among the ren lines, in the script's order.
  std::vector<std::pair<std::size_t, NotDone>> Finish() {
    std::vector<std::pair<std::size_t, NotDone>> not_done;
    bool done_later = false;
    for (std::size_t i = renames_.size(); i-- > 0;) {
      if (i >= kPrefetchDistance) {
        const Rename& ahead = renames_[i - kPrefetchDistance];
        if (ahead.interpreted) {
          const FolderNames& folder = *folders_[ahead.folder];
          __builtin_prefetch(folder.PlaceOf(ahead.target_hash));
          __builtin_prefetch(folder.PlaceOf(ahead.source_hash));
        }
      }
      const std::optional<NotDone> reason = Judge(renames_[i], done_later);
      if (reason) not_done.emplace_back(i, *reason);
      else done_later = true;
    }
    std::reverse(not_done.begin(), not_done.end());
    return not_done;
  }

 private:
  // The names of a ren line, read as the interpreter reads them, into source_ and
  // target_; false when they are none a rename can have.
  bool Interpret(std::string_view text) {
    if (!NamesOfRenameText(text, path_, new_name_)) return false;
    platform::PathAsInterpreted(path_, source_);
    platform::PathAsInterpreted(new_name_, target_);
    // A new name with a directory part is no name in the source's folder: no
    // interpreter renames to it.
    return target_.directory.empty() && !source_.name.empty();
  }

  // The names are kept in blocks that never move: one growing buffer would copy all
  // it holds at each doubling and touch twice the memory (bench/playlist_bench.sh,
  // the whole run). A name lies whole in one block: a line's names are shorter.
  static constexpr unsigned kBlockBits = 20;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
  static_assert(3 * kMaxRenameLine < kBlockSize, "a line's name, decoded to UTF-8, fits a block");
  uint32_t Keep(std::string_view name) {
    const std::size_t end = blocks_.size() << kBlockBits;
    if (kept_ + name.size() > end) {
      kept_ = end;
      blocks_.emplace_back(new char[kBlockSize]);
    }
    const uint32_t at = static_cast<uint32_t>(kept_);
    std::copy(name.begin(), name.end(), blocks_.back().get() + (kept_ & (kBlockSize - 1)));
    kept_ += name.size();
    return at;
  }
  std::string_view Text(uint32_t at, uint32_t length) const {
    return std::string_view(blocks_[at >> kBlockBits].get() + (at & (kBlockSize - 1)), length);
  }

  // The folder a directory part leads to, read the first time it is met; every name
  // of the same directory shares one.
  uint32_t FolderOf(const std::string& directory) {
    if (const auto known = by_spelling_.find(directory); known != by_spelling_.end()) return known->second;
    const std::optional<platform::FoundDirectory> found = platform::FindDirectory(directory);
    // A directory that is not there holds nothing; its names are asked of the system.
    const std::string identity = found ? found->identity : "\n" + directory;
    auto [it, added] = by_identity_.try_emplace(identity, static_cast<uint32_t>(folders_.size()));
    if (added) folders_.push_back(std::make_unique<FolderNames>(found ? found->path : directory));
    by_spelling_.emplace(directory, it->second);
    return it->second;
  }

  // nullopt when `r` was done, else why not; a rename done is undone in its folder's
  // names, so that the lines above see the folder as it was when they ran.
  std::optional<NotDone> Judge(const Rename& r, bool done_later) {
    if (!r.interpreted) return NotDone::kNotFound;
    FolderNames& folder = *folders_[r.folder];
    const std::string_view source = Text(r.source, r.source_length), target = Text(r.target, r.target_length);
    if (source == target) {
      if (folder.Look(target, r.target_hash).exact) return std::nullopt;
      return NotDone::kNotFound;
    }
    // A change of letter case alone: the file, under its new name, is like the source.
    const bool case_only = platform::EqualsIgnoringAsciiCase(source, target);
    const FolderNames::Found at_target = folder.Look(target, r.target_hash);
    const FolderNames::Found at_source = folder.Look(source, r.source_hash);
    const std::size_t itself = case_only && at_target.exact ? 1 : 0;
    const bool source_there = at_source.exact || at_source.like > itself;
    if (at_target.exact && !source_there) {
      folder.Remove(target, r.target_hash);
      folder.Add(source, r.source_hash);
      return std::nullopt;
    }
    if (!source_there) return NotDone::kNotFound;
    if (at_target.like > (case_only ? 1u : 0u)) return NotDone::kNewNameExists;
    return interpreter_failed_ && !done_later ? NotDone::kInterpreterEnded : NotDone::kRefused;
  }

  bool interpreter_failed_;
  unsigned code_page_;                         // the script's
  std::string text_, path_, new_name_;         // kept from line to line
  platform::InterpretedPath source_, target_;  // likewise
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t kept_ = 0;        // where the next name goes, over all blocks
  std::deque<Rename> renames_;  // likewise never moved as it grows
  std::vector<std::unique_ptr<FolderNames>> folders_;
  std::unordered_map<std::string, uint32_t> by_spelling_, by_identity_;
};

// Calls `each` with every ren line of ours in the script, from its first line on;
// false, with the code pending, on a read error.
template <typename Each>
bool ForEachRenameLine(platform::TextFile& script, Each each) {
  script.Reread();
  script.ReadLineView(toolbox::Str255::kMaxLength);  // "@Echo Off"
  while (!platform::IoErrorPending() && !script.AtEndOfBytes()) {
    const std::string_view line = script.ReadLineView(kMaxRenameLine);
    if (!platform::IoErrorPending() && IsRenameLine(line)) each(line);
  }
  return !platform::IoErrorPending();
}

}  // namespace

std::pair<std::string, std::string> NamesOfRenameLine(std::string_view line, unsigned code_page) {
  // A line that is no text of the code page is shown as its bytes.
  std::string text;
  if (!ScriptTextAsNames(line, text, code_page)) text.assign(line);
  std::pair<std::string, std::string> names;
  NamesOfRenameText(text, names.first, names.second);
  return names;
}

ScriptCheck CheckScriptRun(platform::TextFile& script, bool interpreter_failed, unsigned code_page) {
  ScriptCheck result;
  Check check(interpreter_failed, code_page);
  if (!ForEachRenameLine(script, [&](std::string_view line) { check.AddLine(line); })) {
    result.read_error = platform::TakeIoError();
    return result;
  }
  result.renames = check.renames();
  const std::vector<std::pair<std::size_t, NotDone>> not_done = check.Finish();
  if (not_done.empty()) return result;
  // The names as the lines hold them are read again for the few not done, rather
  // than kept for every line.
  std::size_t index = 0;
  auto next = not_done.begin();
  const bool read = ForEachRenameLine(script, [&](std::string_view line) {
    if (next != not_done.end() && next->first == index) {
      auto [path, new_name] = NamesOfRenameLine(line, code_page);
      result.not_done.push_back(RenameNotDone{std::move(path), std::move(new_name), next->second});
      ++next;
    }
    ++index;
  });
  if (!read) {
    result.not_done.clear();
    result.read_error = platform::TakeIoError();
  }
  return result;
}

}  // namespace tool
