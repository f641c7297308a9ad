// Directory mode: one move command per subdirectory whose name holds blanks,
// underscores or control characters, and one console line per subdirectory.
#include "tool/directory_mode.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/code_pages.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "tool/rename_check.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// Where the conversion must look at a byte: the members of DirBlankSet, and the bytes
// that may lead a UTF-8 character, which is passed over whole. Folder names stop it
// every few bytes, where a sixteen-byte search costs more than it saves (bench/
// convert_bench; the figures are in README, Performance), so it copies byte by byte
// and looks up each in this set.
constexpr platform::ByteSet kDirStops = DirBlankSet | platform::kUtf8LeadBytes;

}  // namespace

std::string ConvertDirectoryName(std::string_view name, uint8_t replacement) {
  // Where names are characters rather than bytes (Windows), the byte 255 of the rule is
  // the character the platform says stands for it, found and written as such.
  const std::string_view of_255 = platform::NameTextOf255();
  const char replacement_byte = static_cast<char>(replacement);
  const std::string_view written = replacement == 255 ? of_255 : std::string_view(&replacement_byte, 1);
  const std::size_t n = name.size();
  // Room for every member to grow to what replaces it.
  std::string converted(n * written.size(), '\0');
  char* const out = converted.data();
  std::size_t w = 0;
  const auto put = [&](std::string_view piece) {
    std::memcpy(out + w, piece.data(), piece.size());
    w += piece.size();
  };
  for (std::size_t i = 0; i < n;) {
    if (!kDirStops.Contains(static_cast<uint8_t>(name[i]))) {
      out[w++] = name[i++];
      continue;
    }
    if (const std::size_t length = platform::Utf8SequenceAt(name, i)) {
      const std::string_view character = name.substr(i, length);
      put(character == of_255 ? written : character);
      i += length;
      continue;
    }
    if (DirBlankSet.Contains(static_cast<uint8_t>(name[i]))) put(written); else out[w++] = name[i];
    ++i;
  }
  converted.resize(w);
  return converted;
}

namespace {

// The current directory as one search sees it.
struct Listing {
  // The subdirectories, in the order the search yields them. They are all taken
  // before the first move, so that a folder renamed while the search runs is not met
  // again under its new name.
  std::vector<std::string> folders;
  // With `all_names`, the other names the search gave. It passes over hidden and
  // system entries: on POSIX, where a served interpreter takes the moves, those are
  // the names beginning with a dot, which no new name does.
  std::vector<std::string> others;
  // The DOS code of a search that could not read the directory, 0 otherwise.
  uint16_t error = 0;
};

Listing ReadCurrentDirectory(bool all_names) {
  Listing listing;
  platform::DirSearch search;
  // This mask admits directories and plain files, never hidden or system entries.
  bool found = search.First("*.*", platform::kAttrDirectory, platform::SearchDetail::kWithoutReadOnly);
  // A directory with nothing in it, or nothing the mask admits.
  const uint16_t code = platform::DosError();
  listing.error = found || code == platform::dos::kFileNotFound || code == platform::dos::kNoMoreFiles ? 0 : code;
  for (; found; found = search.Next()) {
    const platform::DirEntry& entry = search.entry();
    // Files, "." and ".." and every name beginning with a dot are passed over.
    if ((entry.attr & platform::kAttrDirectory) != 0 && !entry.name.empty() && entry.name[0] != '.') {
      listing.folders.push_back(entry.name);
    } else if (all_names) {
      listing.others.push_back(entry.name);
    }
  }
  return listing;
}

// True when the current directory holds an entry of that name, of any kind.
bool EntryExists(const std::string& name) {
  // FileExists takes "?" and "*" as a pattern; such names (possible on POSIX) are
  // compared with each entry instead. The name is taken whole: in UTF-8 a Windows name
  // may be longer than 255 bytes, and cut it would name nothing.
  if (name.find_first_of("?*") == std::string::npos) return toolbox::LongFileExists(name);
  platform::DirSearch search;
  for (bool found = search.First("*.*", platform::kAttrAnyFile); found; found = search.Next())
    if (search.entry().name == name) return true;
  return false;
}

// True when the current directory holds an entry of exactly this name. Windows reads
// a name ending in a blank or a dot without them, and "x:" as a drive: a search for
// such a name would find another entry or none, so those bytes are searched as "?" and
// the names found compared whole. Other names are looked up directly.
bool HasEntryNamed(const std::string& name) {
  platform::DirSearch search;
  if (name.find_first_of("?*") == std::string::npos && search.First(name, platform::kAttrAnyFile) &&
      search.entry().name == name)
    return true;
  if (name.find_first_of("?*:") == std::string::npos && name.back() != ' ' && name.back() != '.') return false;
  std::string pattern = name;
  for (char& c : pattern)
    if (c == ':' || c == '*') c = '?';
  if (pattern.back() == ' ' || pattern.back() == '.') pattern.back() = '?';
  for (bool found = search.First(pattern, platform::kAttrAnyFile); found; found = search.Next())
    if (search.entry().name == name) return true;
  return false;
}

// What becomes of one folder.
enum class Verdict { kUnchanged, kHoldsQuote, kHoldsPercent, kNameExists, kMove };

// What completes the line of a folder that gets no move.
const char* SkipText(Verdict verdict) {
  switch (verdict) {
    case Verdict::kUnchanged: return " - SKIPPED (unchanged)";
    case Verdict::kHoldsQuote: return " - SKIPPED (name holds a double quote)";
    case Verdict::kHoldsPercent: return " - SKIPPED (name holds a percent sign)";
    case Verdict::kNameExists: return " - SKIPPED (name exists)";
    case Verdict::kMove: break;
  }
  return "";
}

// Whether the folder `old_name` is to be moved to `new_name`; `exists` tells whether
// an entry of that name is in the current directory now.
template <typename Exists>
Verdict Decide(const std::string& old_name, const std::string& new_name, Exists&& exists) {
  if (new_name == old_name) return Verdict::kUnchanged;
  // A quote cannot be written inside a quoted name: the command would split it.
  if (old_name.find('"') != std::string::npos) return Verdict::kHoldsQuote;
  // cmd.exe would put a variable's value for %NAME% into the command and so move
  // another folder; on its command line no way of writing a % keeps it literal.
  if (platform::InterpreterExpandsVariables() && old_name.find('%') != std::string::npos) return Verdict::kHoldsPercent;
  // cmd.exe's move would overwrite a file of the new name, or move the folder into a
  // folder of that name.
  if (exists(new_name)) return Verdict::kNameExists;
  return Verdict::kMove;
}

// Long names get their whole command; a cut one would name another folder or none.
std::string MoveCommand(const std::string& old_name, const std::string& new_name) {
  return "move \"" + old_name + "\" \"" + new_name + "\"";
}

// The start of a folder's line, before anything is done about it.
void WritePartialLine(const std::string& old_name, const std::string& new_name) {
  platform::TheConsole().Write(old_name + " -> " + new_name + "  Res=");
}

// The end of a moved folder's line: the figures, then the mark when it was not
// renamed. Gives `renamed`.
bool CompleteMoveLine(uint16_t dos_error, bool renamed) {
  const uint16_t io_error = toolbox::LastIoError();
  const std::string figures = std::to_string(io_error) + " (io)/" + std::to_string(dos_error) + " (dos)";
  platform::TheConsole().WriteLine(renamed ? figures : figures + " - NOT RENAMED");
  return renamed;
}

// One interpreter start per move: cmd.exe and every interpreter that cannot serve.
// False when a line says NOT RENAMED.
bool ConvertOneByOne(const std::vector<std::string>& folders, uint8_t replacement) {
  platform::Console& console = platform::TheConsole();
  bool all_done = true;
  for (const std::string& old_name : folders) {
    const std::string new_name = ConvertDirectoryName(old_name, replacement);
    // On screen before the interpreter starts, so that its messages follow on this line.
    WritePartialLine(old_name, new_name);
    console.Flush();
    const Verdict verdict = Decide(old_name, new_name, EntryExists);
    if (verdict != Verdict::kMove) {
      console.WriteLine(SkipText(verdict));
      continue;
    }
    toolbox::RunLongShellCommand(MoveCommand(old_name, new_name));
    const uint16_t dos_error = toolbox::LastDosError();
    // The interpreter's word is not enough: cmd.exe ends with 0 after a move it could
    // not make (a name Windows reads otherwise, a missing source).
    const bool renamed = dos_error == 0 && platform::LastExitStatus() == 0 && !HasEntryNamed(old_name);
    if (!CompleteMoveLine(dos_error, renamed)) all_done = false;
  }
  return all_done;
}

// True when the current directory's file system is seen to tell letter case apart:
// a folder's name with its ASCII letters in the other case names nothing, or another
// entry of `listing`. One that folds case may fold more than a comparison of names
// follows (Unicode case, normalisation); without a name to tell it by, it is taken to
// fold.
bool TellsCaseApart(const Listing& listing) {
  for (const std::string& name : listing.folders) {
    std::string other = name;
    for (char& c : other) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (other == name) continue;
    if (!EntryExists(other)) return true;
    for (const std::vector<std::string>* names : {&listing.folders, &listing.others})
      if (std::find(names->begin(), names->end(), other) != names->end()) return true;
    return false;
  }
  return false;
}

// Moves sent ahead of their answers: enough to keep the interpreter busy while the
// lines are completed (bench/directory_bench).
constexpr std::size_t kServedWindow = 128;

// The moves of a run through one serving interpreter (sonvia-cmd). A folder is
// decided and its move sent while the moves before it are still being carried out;
// the lines are completed in order as the answers come, so the console shows what one
// start per move shows. A decision looks for the new name among the names of the
// run's listing, kept in step with the moves answered: a look on disk would wait on
// the directory's lock for each of the interpreter's moves (bench/directory_bench;
// the figures are in README, Performance). So it first waits for the moves under way
// that create or vacate that name. Where the file system may fold letter case, other
// bytes may name the same entry: there the name is looked for on disk, and each move
// is answered before the next folder is looked at. The interpreter ending early is
// never started again: every later move is reported as not started, so nothing is
// moved twice.
class ServedRun {
 public:
  // Starts the interpreter, which reads the current directory while the caller does.
  explicit ServedRun(const std::string& interpreter) : start_error_(server_.Start(interpreter, "/serve")) {}

  // Takes the current directory as `listing` has read it; the listing must stay as it
  // is while the run lasts.
  void Prepare(const Listing& listing) {
    by_name_ = TellsCaseApart(listing);
    window_ = by_name_ ? kServedWindow : 1;
    if (!by_name_) return;
    for (const std::vector<std::string>* names : {&listing.folders, &listing.others})
      for (const std::string& name : *names) names_.Add(name);
  }

  void Add(const std::string& old_name, const std::string& new_name) {
    while (sent_ > 0 && (sent_ >= window_ || Touched(new_name))) CompleteOldest();
    const auto exists = [&](const std::string& name) { return by_name_ ? names_.Has(name) : EntryExists(name); };
    Folder folder{old_name, new_name, Decide(old_name, new_name, exists), false};
    if (folder.verdict == Verdict::kMove) folder.sent = Send(MoveCommand(old_name, new_name));
    if (folder.sent) {
      ++sent_;
      in_flight_.Add(old_name);
      in_flight_.Add(new_name);
    }
    waiting_.push_back(std::move(folder));
    // A line that waits for no answer is completed once the lines before it are.
    while (!waiting_.empty() && !waiting_.front().sent) CompleteOldest();
  }

  // Completes every line; false when one says NOT RENAMED or the interpreter ended
  // before it answered every move.
  bool Finish() {
    while (!waiting_.empty()) CompleteOldest();
    return all_done_;
  }

 private:
  struct Folder {
    std::string old_name, new_name;
    Verdict verdict;
    bool sent;
  };

  // True when a move sent and not yet answered creates or vacates `name`.
  bool Touched(const std::string& name) const { return in_flight_.Has(name); }

  bool Send(const std::string& command) { return start_error_ == 0 && server_.Send(command); }

  // The folder now has its new name.
  void Moved(const Folder& folder) {
    if (!by_name_) return;
    names_.Remove(folder.old_name);
    names_.Add(folder.new_name);
  }

  // Completes the oldest line and makes it visible: an interrupted run shows every
  // line it completed.
  void CompleteOldest() {
    const Folder folder = std::move(waiting_.front());
    waiting_.pop_front();
    Complete(folder);
    platform::TheConsole().Flush();
  }

  void Complete(const Folder& folder) {
    WritePartialLine(folder.old_name, folder.new_name);
    if (folder.verdict != Verdict::kMove) {
      platform::TheConsole().WriteLine(SkipText(folder.verdict));
      return;
    }
    if (!folder.sent) {
      CompleteMoveLine(start_error_, false);
      all_done_ = false;
      return;
    }
    --sent_;
    in_flight_.Remove(folder.old_name);
    in_flight_.Remove(folder.new_name);
    // sonvia-cmd answers a move with the outcome of the rename itself.
    if (const std::optional<int> status = server_.Receive()) {
      if (*status == 0) Moved(folder);
      if (!CompleteMoveLine(0, *status == 0)) all_done_ = false;
      return;
    }
    // It ended before it answered, and has been waited for: the disk says whether
    // this move was made.
    start_error_ = platform::kServedProgramEnded;
    const bool renamed = !HasEntryNamed(folder.old_name) && HasEntryNamed(folder.new_name);
    if (renamed) Moved(folder);
    CompleteMoveLine(start_error_, renamed);
    all_done_ = false;
  }

  platform::ServedProgram server_;
  uint16_t start_error_;
  bool by_name_ = false;  // decisions look in names_, not on disk
  std::size_t window_ = 1;
  tool::FolderNames names_;      // the names in the directory now
  tool::FolderNames in_flight_;  // the old and new names of the moves sent, not answered
  std::deque<Folder> waiting_;  // decided, line not yet completed, in order
  std::size_t sent_ = 0;        // moves among them sent and not yet answered
  bool all_done_ = true;
};

// The conversion of `directory`, each member replaced by `replacement`; the message for
// FatalError when it cannot be entered or read. `shown` is the directory's name in that
// message. `all_done` becomes false when a move failed.
std::optional<Str255> ConvertSubdirectoryNames(const std::string& directory, const std::string& shown,
                                               uint8_t replacement, bool& all_done) {
  const std::string saved = platform::CurrentDirectory();
  platform::ChangeDirectory(directory);
  // Never convert a directory other than the one meant.
  if (const uint16_t code = toolbox::LastIoError(); code != 0) {
    if (code != platform::dos::kAccessDenied) return Str255("Directory \"" + shown + "\" does not exist");
    return Str255("Directory \"" + shown + "\" cannot be entered (DOS error " + std::to_string(code) + ")");
  }
  const std::string interpreter = platform::GetEnv("COMSPEC");
  std::optional<ServedRun> served;
  if (platform::CanServe(interpreter)) served.emplace(interpreter);
  Listing listing = ReadCurrentDirectory(served.has_value());
  std::optional<Str255> fatal;
  if (listing.error != 0) {
    fatal = Str255("Directory \"" + shown + "\" cannot be read (DOS error " + std::to_string(listing.error) + ")");
  } else if (!served) {
    all_done = ConvertOneByOne(listing.folders, replacement);
  } else {
    served->Prepare(listing);
    for (const std::string& name : listing.folders) served->Add(name, ConvertDirectoryName(name, replacement));
    all_done = served->Finish();
  }
  served.reset();  // the interpreter ends before we leave the directory
  platform::ChangeDirectory(saved);
  toolbox::LastIoError();  // a failed return is not reported
  return fatal;
}

}  // namespace

DirectoryModeOutcome RunDirectoryMode(const Options& options) {
  DirectoryModeOutcome outcome;
  const std::string& directory = options.target_name;
  const uint8_t replacement = DirReplacementChar(options.use_underscores);
  if (directory.empty()) {
    platform::TheConsole().WriteLine("Directory \"\" does not exist using current directory");
    const std::string current = platform::CurrentDirectory();
    outcome.fatal = ConvertSubdirectoryNames(current, current, replacement, outcome.all_done);
    return outcome;
  }
  // A mistyped name must not convert the folders of wherever the user happens to be;
  // the name is taken as given, never cut: a cut one could name another directory.
  outcome.fatal = ConvertSubdirectoryNames(directory, directory, replacement, outcome.all_done);
  return outcome;
}

}  // namespace tool
