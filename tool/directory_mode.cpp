// Directory mode: one move command per subdirectory whose name holds blanks,
// underscores or control characters, and one console line per subdirectory.
#include "tool/directory_mode.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/utf8.h"
#include "tool/options.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// Where the conversion must look at a byte: the members of DirBlankSet, and the bytes
// that may lead a UTF-8 character, which is passed over whole. Folder names stop it
// every few bytes, where the sixteen-byte search costs more than it saves (bench/
// convert_bench: 447 ns against 276 ns for a name of 240 bytes), so it takes the
// plain one.
constexpr platform::ByteSet kDirStops =
    DirBlankSet | platform::ByteSet::Where([](uint8_t c) { return c >= 0xC2 && c <= 0xF4; });

}  // namespace

std::string ConvertDirectoryName(std::string_view name, uint8_t replacement) {
  std::string converted(name);
  const std::size_t n = converted.size();
  for (std::size_t i = 0; (i += platform::FindFirstPlain(kDirStops, converted.data() + i, n - i)) < n;) {
    if (const std::size_t length = platform::Utf8SequenceAt(converted, i)) {
      i += length;
      continue;
    }
    if (DirBlankSet.Contains(static_cast<uint8_t>(converted[i]))) converted[i] = static_cast<char>(replacement);
    ++i;
  }
  return converted;
}

namespace {

// The subdirectories of the current directory, in the order the search yields them.
// The names are all taken before the first move, so that a folder renamed while the
// search runs is not met again under its new name. `error` gets the DOS code of a
// search that could not read the directory, 0 otherwise.
std::vector<std::string> SubdirectoryNames(uint16_t& error) {
  std::vector<std::string> names;
  platform::DirSearch search;
  // This mask admits directories and plain files, never hidden or system entries.
  bool found = search.First("*.*", platform::kAttrDirectory);
  // 2 and 18: a directory with nothing in it, or nothing the mask admits.
  const uint16_t code = platform::DosError();
  error = found || code == 2 || code == 18 ? 0 : code;
  for (; found; found = search.Next()) {
    const platform::DirEntry& entry = search.entry();
    // Files, "." and ".." and every name beginning with a dot are passed over.
    if ((entry.attr & platform::kAttrDirectory) != 0 && !entry.name.empty() && entry.name[0] != '.')
      names.push_back(entry.name);
  }
  return names;
}

// True when the current directory holds an entry of that name, of any kind.
bool EntryExists(const std::string& name) {
  // FileExists takes "?" and "*" as a pattern; such names (possible on POSIX) are
  // compared with each entry instead.
  if (name.find_first_of("?*") == std::string::npos) return toolbox::FileExists(name);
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

// The moves of one run: through one serving interpreter when COMSPEC names one that can
// serve (sonvia-cmd), else one interpreter start per move, as with cmd.exe.
class Mover {
 public:
  Mover() : interpreter_(platform::GetEnv("COMSPEC")), served_(platform::CanServe(interpreter_)) {}

  // Carries out `command` (the text after "/C"); true when the interpreter was started
  // and ended with 0. LastDosError holds 0 or why it could not be started. A serving
  // interpreter that could not be started or ended early is not started again: every
  // later move is reported as not started, and nothing is moved twice.
  bool Move(const std::string& command) {
    if (!served_) {
      toolbox::RunLongShellCommand(command);
      return toolbox::LastDosError() == 0 && platform::LastExitStatus() == 0;
    }
    if (start_error_ == 0 && !server_.running() && !started_) {
      started_ = true;
      start_error_ = server_.Start(interpreter_, "/serve");
    }
    if (start_error_ == 0) {
      if (const std::optional<int> status = server_.Carry(command)) {
        platform::SetDosError(0);
        return *status == 0;
      }
      start_error_ = platform::kServedProgramEnded;
    }
    platform::SetDosError(start_error_);
    return false;
  }

 private:
  std::string interpreter_;
  bool served_;
  bool started_ = false;
  uint16_t start_error_ = 0;
  platform::ServedProgram server_;
};

// One folder's line; false when it says " - NOT RENAMED".
bool ConvertSubdirectory(const std::string& old_name, uint8_t replacement, Mover& mover) {
  platform::Console& console = platform::TheConsole();
  const std::string new_name = ConvertDirectoryName(old_name, replacement);
  // On screen before the interpreter starts, so that its messages follow on this line.
  console.Write(old_name + " -> " + new_name + "  Res=");
  console.Flush();
  if (new_name == old_name) {
    console.WriteLine(" - SKIPPED (unchanged)");
    return true;
  }
  // A quote cannot be written inside a quoted name: the command would split it.
  if (old_name.find('"') != std::string::npos) {
    console.WriteLine(" - SKIPPED (name holds a double quote)");
    return true;
  }
  // cmd.exe would put a variable's value for %NAME% into the command and so move
  // another folder; on its command line no way of writing a % keeps it literal.
  if (platform::InterpreterExpandsVariables() && old_name.find('%') != std::string::npos) {
    console.WriteLine(" - SKIPPED (name holds a percent sign)");
    return true;
  }
  // cmd.exe's move would overwrite a file of the new name, or move the folder into a
  // folder of that name.
  if (EntryExists(new_name)) {
    console.WriteLine(" - SKIPPED (name exists)");
    return true;
  }
  // Long names get their whole command; a cut one would name another folder or none.
  const bool ended_well = mover.Move("move \"" + old_name + "\" \"" + new_name + "\"");
  const uint16_t io_error = toolbox::LastIoError();
  const std::string figures = std::to_string(io_error) + " (io)/" + std::to_string(toolbox::LastDosError()) + " (dos)";
  // The interpreter's word is not enough: cmd.exe ends with 0 after a move it could
  // not make (a name Windows reads otherwise, a missing source).
  const bool renamed = ended_well && !HasEntryNamed(old_name);
  console.WriteLine(renamed ? figures : figures + " - NOT RENAMED");
  return renamed;
}

// The conversion of `directory`; the message for FatalError when it cannot be entered
// or read. `shown` is the directory's name in that message.
std::optional<Str255> ConvertSubdirectoryNames(const std::string& directory, const std::string& shown,
                                               bool& all_renamed) {
  const std::string saved = platform::CurrentDirectory();
  platform::ChangeDirectory(directory);
  // Never convert a directory other than the one meant.
  if (const uint16_t code = toolbox::LastIoError(); code != 0) {
    if (code != 5) return Str255("Directory \"" + shown + "\" does not exist");
    return Str255("Directory \"" + shown + "\" cannot be entered (DOS error " + std::to_string(code) + ")");
  }
  uint16_t search_error = 0;
  const std::vector<std::string> names = SubdirectoryNames(search_error);
  std::optional<Str255> fatal;
  if (search_error != 0) {
    fatal = Str255("Directory \"" + shown + "\" cannot be read (DOS error " + std::to_string(search_error) + ")");
  } else {
    const uint8_t replacement = DirReplacementChar(UseUnderscores);
    Mover mover;
    for (const std::string& name : names)
      if (!ConvertSubdirectory(name, replacement, mover)) all_renamed = false;
  }
  platform::ChangeDirectory(saved);
  toolbox::LastIoError();  // a failed return is not reported
  return fatal;
}

}  // namespace

DirectoryModeOutcome RunDirectoryMode(const std::string& directory) {
  DirectoryModeOutcome outcome;
  if (directory.empty()) {
    platform::TheConsole().WriteLine("Directory \"\" does not exist using current directory");
    const std::string current = platform::CurrentDirectory();
    outcome.fatal = ConvertSubdirectoryNames(current, current, outcome.all_renamed);
    return outcome;
  }
  // A mistyped name must not convert the folders of wherever the user happens to be;
  // the name is taken as given, never cut: a cut one could name another directory.
  outcome.fatal = ConvertSubdirectoryNames(directory, directory, outcome.all_renamed);
  return outcome;
}

}  // namespace tool
