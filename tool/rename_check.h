// What the interpreter made of the rename script, learnt from the file system after
// the run: any interpreter, on any platform, whatever it says or ends with. The script
// is read back and each ren line judged by the folder it works in, read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/code_pages.h"
#include "platform/text_file.h"

namespace tool {

// Why a rename was not done, as far as the folder tells.
enum class NotDone : uint8_t {
  kNotFound,          // neither the source nor the new name is there
  kNewNameExists,     // the source is still there, and an entry of the new name too
  kInterpreterEnded,  // the source is still there and nothing after it was done: the
                      // interpreter ended (by a signal, or with a failure status) first
  kRefused,           // the source is still there, the new name free, and the
                      // interpreter went on
};

// The reason as the console line gives it.
std::string_view NotDoneText(NotDone reason);

// The names of one folder, looked up exactly and regardless of ASCII letter case, as
// the interpreters find names, and changed as the check goes back through the script.
// Built from one read of the folder; where the folder cannot be read, each name is
// looked up on its own.
class FolderNames {
 public:
  // Reads the folder `path` (empty: the current one, else ending in a separator).
  explicit FolderNames(std::string path);
  // No folder: the names its caller adds, and nothing else.
  FolderNames() : listed_(true) {}

  struct Found {
    bool exact = false;    // this name, byte for byte
    std::size_t like = 0;  // names equal to it regardless of case, itself included
  };
  // The hash a name is filed under; the calls below take it, so that a name looked up
  // several times is hashed once.
  static uint32_t HashOf(std::string_view name);
  Found Look(std::string_view name, uint32_t hash) const;
  void Add(std::string_view name, uint32_t hash);
  void Remove(std::string_view name, uint32_t hash);  // the name exactly
  // Where a look-up of a name begins, for the caller to bring into the cache early
  // (__builtin_prefetch, which never faults, so nullptr will do): a look-up in a large
  // folder is a cache miss, which asking early hides. The hint must stand in the
  // caller's own loop: a function that does nothing but hint counts for the compiler
  // as doing nothing, and its calls go.
  const void* PlaceOf(uint32_t hash) const {
    return slots_.empty() ? nullptr : &slots_[hash & (slots_.size() - 1)];
  }

  Found Look(std::string_view name) const { return Look(name, HashOf(name)); }
  bool Has(std::string_view name) const { return Look(name).exact; }
  std::size_t CountLike(std::string_view name) const { return Look(name).like; }
  void Add(std::string_view name) { Add(name, HashOf(name)); }
  void Remove(std::string_view name) { Remove(name, HashOf(name)); }

 private:
  // A name's place in the table: its hash, so that a look-up passes other names
  // without reading them, and where its bytes are.
  struct Slot {
    uint32_t hash;
    uint32_t offset;  // in names_
    uint16_t length;
    bool used;  // false: free, where probes stop
    bool live;  // false: removed (the slot stays used, so probes beyond it go on)
  };
  std::string_view NameOf(const Slot& slot) const {
    return std::string_view(names_).substr(slot.offset, slot.length);
  }
  void Insert(const Slot& slot);
  void Grow();

  std::string path_;
  bool listed_ = false;
  std::string names_;  // every name added, one after the other
  std::vector<Slot> slots_;  // open addressing, linear probing
  std::size_t used_slots_ = 0, live_slots_ = 0;
  // Where the folder cannot be read: names added (true) or removed (false) since.
  std::unordered_map<std::string, bool> changes_;
};

// One rename the script holds that was not done.
struct RenameNotDone {
  std::string path, new_name;  // as the interpreter read them (decoded, "%%" as "%")
  NotDone reason;
};

struct ScriptCheck {
  uint16_t read_error = 0;  // the DOS code when the script could not be read back
  std::size_t renames = 0;  // the ren lines of the script
  std::vector<RenameNotDone> not_done;  // in the order of the script
};

// The two names of a ren line of ours (IsRenameLine holds), as an interpreter reads
// them: decoded from the script's code page as names are carried inside
// (ScriptTextAsNames), "%%" as "%".
std::pair<std::string, std::string> NamesOfRenameLine(std::string_view line,
                                                      unsigned code_page = platform::ScriptCodePage());

// Reads the script back from its first byte through `script`, an open file, and
// tells which of its ren lines the interpreter did not carry out. A line was done when
// its new name is in the source's folder and the source is not (an entry equal to it
// regardless of case counts, since interpreters find names that way; a rename that
// changes only letter case is done when the name stands in its new case). The lines
// are judged from the last to the first, each done rename undone in the folder's names
// before the line above it is judged, so a later line that took or gave back a name an
// earlier one used is seen in its order. `interpreter_failed`: it ended by a signal or
// with a status other than 0. `code_page`: the one the script was written in, which
// its interpreter reads it in (ScriptTextAsNames).
ScriptCheck CheckScriptRun(platform::TextFile& script, bool interpreter_failed,
                           unsigned code_page = platform::ScriptCodePage());

}  // namespace tool
