// What the interpreter made of the rename script.
#include "tool/rename_check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tool/convert.h"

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

namespace {

constexpr std::array<uint8_t, 256> MakeLowerTable() {
  std::array<uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return table;
}
constexpr std::array<uint8_t, 256> kLower = MakeLowerTable();

}  // namespace

uint64_t FolderNames::HashOf(std::string_view name) {
  // FNV-1a over the letters in one case, so that names equal regardless of case meet.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ kLower[static_cast<uint8_t>(c)]) * 1099511628211ull;
  return hash;
}

FolderNames::FolderNames(std::string path) : path_(std::move(path)) {
  listed_ = true;  // so that the names read are added; a folder that cannot be read calls nothing
  listed_ = platform::ForEachName(path_, [this](std::string_view name) { Add(name); });
}

template <typename Each>
void FolderNames::ForEachLike(std::string_view name, Each each) const {
  if (slots_.empty()) return;
  const uint64_t hash = HashOf(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
    const Entry& e = entries_[slots_[i] - 1];
    if (e.live && e.hash == hash && platform::EqualsIgnoringAsciiCase(NameOf(e), name)) each(e);
  }
}

bool FolderNames::Has(std::string_view name) const {
  if (!listed_) {
    const std::string key(name);
    if (const auto changed = changes_.find(key); changed != changes_.end()) return changed->second;
    return platform::EntryExists(path_ + key);
  }
  bool found = false;
  ForEachLike(name, [&](const Entry& e) { found = found || NameOf(e) == name; });
  return found;
}

std::size_t FolderNames::CountLike(std::string_view name) const {
  // An unread folder tells nothing of other letter cases.
  if (!listed_) return Has(name) ? 1 : 0;
  std::size_t count = 0;
  ForEachLike(name, [&](const Entry&) { ++count; });
  return count;
}

void FolderNames::Add(std::string_view name) {
  if (!listed_) {
    changes_[std::string(name)] = true;
    return;
  }
  if ((used_slots_ + 1) * 2 > slots_.size()) Grow();
  entries_.push_back(Entry{static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size()), HashOf(name), true});
  names_.append(name);
  Insert(static_cast<uint32_t>(entries_.size() - 1));
}

void FolderNames::Remove(std::string_view name) {
  if (!listed_) {
    changes_[std::string(name)] = false;
    return;
  }
  if (slots_.empty()) return;
  const uint64_t hash = HashOf(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
    Entry& e = entries_[slots_[i] - 1];
    if (e.live && e.hash == hash && NameOf(e) == name) {
      e.live = false;  // its slot stays taken, so the probes beyond it still reach theirs
      return;
    }
  }
}

void FolderNames::Insert(uint32_t entry) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = entries_[entry].hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = entry + 1;
  ++used_slots_;
}

void FolderNames::Grow() {
  std::size_t live = 0;
  for (const Entry& e : entries_) live += e.live ? 1 : 0;
  std::size_t size = 16;
  while (size < (live + 1) * 4) size *= 2;
  slots_.assign(size, 0);
  used_slots_ = 0;
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].live) Insert(i);
}

// --- The check ---------------------------------------------------------------------------

namespace {

// One ren line: its names as the interpreter read them, for the console, and as the
// file system keeps them, for the judging; views into the check's arena.
struct Rename {
  uint32_t folder;
  uint32_t path, path_length, new_name, new_name_length;  // as read ("%%" as "%")
  uint32_t source, source_length, target, target_length;  // as names on disk
  bool interpreted;  // false when the names hold what no name on disk can
};

// The text between the quotes of a name in a batch line, "%%" read as "%".
void AppendUnescaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
}

class Check {
 public:
  explicit Check(bool interpreter_failed) : interpreter_failed_(interpreter_failed) {}

  // Takes one line of the script; lines that are no ren line of ours are passed over.
  void AddLine(std::string_view line) {
    if (!IsRenameLine(line)) return;
    constexpr std::size_t kHead = 5;  // ren "
    const std::size_t middle = line.find('"', kHead);
    const std::string_view quoted_path = line.substr(kHead, middle - kHead);
    const std::string_view quoted_name = line.substr(middle + 3, line.size() - middle - 4);
    Rename r{};
    r.path = Mark();
    AppendUnescaped(arena_, quoted_path);
    r.path_length = Mark() - r.path;
    r.new_name = Mark();
    AppendUnescaped(arena_, quoted_name);
    r.new_name_length = Mark() - r.new_name;
    const std::optional<platform::InterpretedPath> source = platform::PathAsInterpreted(Text(r.path, r.path_length));
    const std::optional<platform::InterpretedPath> target =
        platform::PathAsInterpreted(Text(r.new_name, r.new_name_length));
    // A new name with a directory part is no name in the source's folder: no
    // interpreter renames to it.
    r.interpreted = source && target && target->directory.empty() && !source->name.empty();
    if (r.interpreted) {
      r.folder = FolderOf(source->directory);
      r.source = Mark();
      arena_ += source->name;
      r.source_length = Mark() - r.source;
      r.target = Mark();
      arena_ += target->name;
      r.target_length = Mark() - r.target;
    }
    renames_.push_back(r);
  }

  ScriptCheck Finish() {
    ScriptCheck result;
    result.renames = renames_.size();
    std::vector<std::pair<std::size_t, NotDone>> not_done;
    bool done_later = false;
    for (std::size_t i = renames_.size(); i-- > 0;) {
      const std::optional<NotDone> reason = Judge(renames_[i], done_later);
      if (reason) not_done.emplace_back(i, *reason);
      else done_later = true;
    }
    for (auto it = not_done.rbegin(); it != not_done.rend(); ++it) {
      const Rename& r = renames_[it->first];
      result.not_done.push_back(RenameNotDone{std::string(Text(r.path, r.path_length)),
                                              std::string(Text(r.new_name, r.new_name_length)), it->second});
    }
    return result;
  }

 private:
  uint32_t Mark() const { return static_cast<uint32_t>(arena_.size()); }
  std::string_view Text(uint32_t at, uint32_t length) const { return std::string_view(arena_).substr(at, length); }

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
      if (folder.Has(target)) return std::nullopt;
      return NotDone::kNotFound;
    }
    // A change of letter case alone: the file, under its new name, is like the source.
    const bool case_only = platform::EqualsIgnoringAsciiCase(source, target);
    const bool target_there = folder.Has(target);
    const std::size_t itself = case_only && target_there ? 1 : 0;
    const bool source_there = folder.Has(source) || folder.CountLike(source) > itself;
    if (target_there && !source_there) {
      folder.Remove(target);
      folder.Add(source);
      return std::nullopt;
    }
    if (!source_there) return NotDone::kNotFound;
    if (folder.CountLike(target) > (case_only ? 1u : 0u)) return NotDone::kNewNameExists;
    return interpreter_failed_ && !done_later ? NotDone::kInterpreterEnded : NotDone::kRefused;
  }

  bool interpreter_failed_;
  std::string arena_;
  std::vector<Rename> renames_;
  std::vector<std::unique_ptr<FolderNames>> folders_;
  std::unordered_map<std::string, uint32_t> by_spelling_, by_identity_;
};

}  // namespace

ScriptCheck CheckScriptRun(platform::TextFile& script, bool interpreter_failed) {
  ScriptCheck failed;
  script.Reread();
  script.ReadLineView(toolbox::Str255::kMaxLength);  // "@Echo Off"
  Check check(interpreter_failed);
  while (!platform::IoErrorPending() && !script.AtEndOfBytes()) check.AddLine(script.ReadLineView(kMaxRenameLine));
  if (const uint16_t code = platform::TakeIoError()) {
    failed.read_error = code;
    return failed;
  }
  return check.Finish();
}

}  // namespace tool
