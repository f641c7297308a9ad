// What the interpreter made of the rename script, learnt from the file system after
// the run: any interpreter, on any platform, whatever it says or ends with. The script
// is read back and each ren line judged by the folder it works in, read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  bool Has(std::string_view name) const;                // exactly this name
  std::size_t CountLike(std::string_view name) const;   // names equal to it regardless of case
  void Add(std::string_view name);
  void Remove(std::string_view name);                   // the name exactly

 private:
  struct Entry {
    uint32_t offset, length;
    uint64_t hash;
    bool live;
  };
  static uint64_t HashOf(std::string_view name);
  std::string_view NameOf(const Entry& e) const { return std::string_view(names_).substr(e.offset, e.length); }
  // Calls `each` with every live entry equal to `name` regardless of case.
  template <typename Each>
  void ForEachLike(std::string_view name, Each each) const;
  void Insert(uint32_t entry);
  void Grow();

  std::string path_;
  bool listed_ = false;
  std::string names_;             // every name added, one after the other
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;   // entry index + 1, 0 when free; open addressing
  std::size_t used_slots_ = 0;
  // Where the folder cannot be read: names added (true) or removed (false) since.
  std::unordered_map<std::string, bool> changes_;
};

// One rename the script holds that was not done.
struct RenameNotDone {
  std::string path, new_name;  // as the interpreter read them ("%%" as "%")
  NotDone reason;
};

struct ScriptCheck {
  uint16_t read_error = 0;  // the DOS code when the script could not be read back
  std::size_t renames = 0;  // the ren lines of the script
  std::vector<RenameNotDone> not_done;  // in the order of the script
};

// Reads the script back from its first byte through `script`, an open file, and
// tells which of its ren lines the interpreter did not carry out. A line was done when
// its new name is in the source's folder and the source is not (an entry equal to it
// regardless of case counts, since interpreters find names that way; a rename that
// changes only letter case is done when the name stands in its new case). The lines
// are judged from the last to the first, each done rename undone in the folder's names
// before the line above it is judged, so a later line that took or gave back a name an
// earlier one used is seen in its order. `interpreter_failed`: it ended by a signal or
// with a status other than 0.
ScriptCheck CheckScriptRun(platform::TextFile& script, bool interpreter_failed);

}  // namespace tool
