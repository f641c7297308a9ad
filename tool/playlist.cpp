// Playlist mode: scan the playlist, write the rename script, have the interpreter run
// and delete it.
#include "tool/playlist.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "tool/convert.h"
#include "tool/options.h"
#include "tool/program.h"
#include "tool/rename_check.h"
#include "tool/script_encoding.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// The script's name in messages, as users have always seen it.
constexpr const char* kScriptMessageName = "kalvo.bat";

ScanOutcome Fatal(Str255 message, ScanCounts counts = {}) { return {false, message, {}, counts}; }

ScanFault FaultIfPending(ScanFault kind) { return platform::IoErrorPending() ? kind : ScanFault::kNone; }

// What becomes of a file closed on a cleanup path.
enum class AfterClose { kKeep, kErase };

// Closes `file`, if open, on a path whose errors can change nothing more, and leaves no
// error pending: one pending before is discarded first, or the close would be skipped,
// and the close's own after it. With kErase the held file is deleted as it is closed.
void CloseDiscardingErrors(platform::TextFile& file, AfterClose after = AfterClose::kKeep) {
  platform::TakeIoError();
  if (file.IsOpen()) {
    if (after == AfterClose::kErase) file.EraseHeld(); else file.Close();
  }
  platform::TakeIoError();
}

constexpr std::string_view kScriptHeader = "@Echo Off";

// Why the script cannot be made, as the create error says it.
Str255 CreateError(std::string_view why = {}) {
  Str255 message = Str255("File create error: ") + kScriptMessageName;
  if (!why.empty()) message = message + Str255(" (") + Str255(why) + Str255(")");
  return message;
}
constexpr std::string_view kHeldByAnotherRun = "another run is using it";
constexpr std::string_view kInTheWay = "a file of that name is in the way and is not a script Sonvia left";

// The entries of the current directory named like the script in any letter case,
// the one of exactly its name first, then by name: where names are case-blind they
// are the script's own file, and where they are not, an interpreter that looks names
// up case-blind may reach them. No entry but a match is looked at.
std::vector<std::string> EntriesNamedLikeTheScript() {
  std::vector<std::string> names = platform::EntriesNamedLike(kScriptName);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return (a == kScriptName) != (b == kScriptName) ? a == kScriptName : a < b;
  });
  return names;
}

using HeldFiles = std::vector<std::unique_ptr<platform::TextFile>>;

// Holds every entry named like the script, each a script a preview left behind; else
// the reason for the create error.
std::optional<Str255> HoldLeftBehindScripts(HeldFiles& held) {
  for (const std::string& name : EntriesNamedLikeTheScript()) {
    auto file = std::make_unique<platform::TextFile>();
    file->Assign(name);
    file->ResetHeld();
    const uint16_t code = platform::TakeIoError();
    // Gone since the listing: not in the way.
    if (code == platform::dos::kFileNotFound || code == platform::dos::kPathNotFound) continue;
    if (code == platform::dos::kSharingViolation) return CreateError(kHeldByAnotherRun);
    // A link, a folder, a device, or a file that cannot be read: not known to be ours.
    if (code != 0 || !IsLeftBehindScript(*file)) return CreateError(kInTheWay);
    held.push_back(std::move(file));
  }
  return std::nullopt;
}

}  // namespace

bool IsLeftBehindScript(platform::TextFile& file) {
  bool ours = file.ReadLineView(kScriptHeader.size() + 1) == kScriptHeader && !platform::IoErrorPending();
  // Byte 26 ends no script here: what follows it would be lost.
  while (ours && !file.AtEndOfBytes()) {
    const std::string_view line = file.ReadLineView(kMaxRenameLine + 1);
    ours = !platform::IoErrorPending() && line.size() <= kMaxRenameLine && IsRenameLine(line);
  }
  ours = ours && !platform::IoErrorPending();
  platform::TakeIoError();
  return ours;
}

Str255 CountLine(const ScanCounts& counts) {
  return Str255(std::to_string(counts.entries_read) + " MP3 entries read, " + std::to_string(counts.rename_count) +
                " entries convertable!");
}

ScanOutcome ScanPlaylist(const std::string& playlist_name, const ConvertOptions& options,
                         platform::TextFile& script) {
  platform::TextFile playlist;
  playlist.Assign(playlist_name);
  if (platform::TakeIoError() != 0) return Fatal("File access error: " + playlist_name);
  playlist.Reset();
  if (platform::TakeIoError() != 0) return Fatal("File open error: " + playlist_name);
  // Where the interpreter reads a code page of its own, the playlist's encoding is
  // decided here, once, before the scan, and its lines are written in that code page.
  const ScopedScriptEncoding encoding(playlist_name);
  if (!encoding.ok()) return Fatal("File read error: " + playlist_name);

  script.Assign(kScriptName);
  if (platform::TakeIoError() != 0) return Fatal(Str255("File access error: ") + kScriptMessageName);
  {
    // A left-behind script is replaced by renaming the new one over it, never deleted
    // or emptied through its name: where a link shows as a plain file (under Wine) the
    // link goes, not what it leads to.
    HeldFiles held;
    if (const std::optional<Str255> error = HoldLeftBehindScripts(held)) return Fatal(*error);
    if (!held.empty()) script.Assign(held.front()->name());
    script.RewriteHeld(held.empty() ? nullptr : held.front().get());
    const uint16_t code = platform::TakeIoError();
    // Another run made or took the name since it was looked at.
    if (code == platform::dos::kSharingViolation || code == platform::dos::kFileExists)
      return Fatal(CreateError(kHeldByAnotherRun));
    if (code != 0) return Fatal(CreateError());
  }
  // An interrupted scan leaves nothing that would block the next run.
  script.EraseOnInterrupt(true);

  script.WriteLine(kScriptHeader);
  ScanFault fault = FaultIfPending(ScanFault::kScriptWrite);
  if (fault == ScanFault::kNone) {
    playlist.ReadLineView(Str255::kMaxLength);  // the header line
    fault = FaultIfPending(ScanFault::kPlaylistRead);
  }
  ConvertRun run(options);  // the options, and what the commands written so far create
  ScanCounts counts;
  while (fault == ScanFault::kNone) {
    ++counts.entries_read;
    // A view of the playlist's buffer: the scan copies no line it passes over.
    const std::string_view line = playlist.ReadLineView(kEntryLineLimit);
    fault = FaultIfPending(ScanFault::kPlaylistRead);
    if (fault == ScanFault::kNone && IsEntryLine(line)) fault = ConvertEntry(line, playlist, script, run);
    if (fault != ScanFault::kNone) break;
    const bool at_end = playlist.AtEnd();
    fault = FaultIfPending(ScanFault::kPlaylistRead);
    if (at_end) break;
  }

  counts.rename_count = run.rename_count;

  if (fault == ScanFault::kNone) {
    CloseDiscardingErrors(playlist);  // closing a file that was only read loses nothing
    script.Flush();                   // buffered lines reach the disk here; the script stays held
    fault = FaultIfPending(ScanFault::kScriptWrite);
  }
  if (fault == ScanFault::kNone) {
    script.EraseOnInterrupt(false);
    return {true, {}, script.name(), counts};
  }

  // A half-written script must never run: close what is open and delete it.
  CloseDiscardingErrors(playlist);
  CloseDiscardingErrors(script, AfterClose::kErase);
  return fault == ScanFault::kPlaylistRead ? Fatal("File read error: " + playlist_name, counts)
                                           : Fatal(Str255("File write error: ") + kScriptMessageName, counts);
}

namespace {

// "Command interpreter not started (DOS error N): INTERPRETER - ..." Not cut at 255: a
// long interpreter path must not take the outcome off the end of the line.
void WriteNotStarted(uint16_t code, const std::string& interpreter, const std::string& outcome) {
  platform::TheConsole().WriteLine("Command interpreter not started (DOS error " + std::to_string(code) +
                                   "): " + interpreter + " - " + outcome);
}

// Runs the script, checks what it did and, when every rename was done, deletes it.
// The exit code of the run.
uint16_t RunScript(const std::string& interpreter, platform::TextFile& script, const std::string& name) {
  platform::Console& console = platform::TheConsole();
  const std::string kept = name + " kept";
  // The commands name the script exactly as it is on disk: where file names are
  // case-sensitive, "kalvo.bat" could be some other file of the user's, which would
  // then be run and deleted in its place.
  uint16_t code = platform::RunProgram(interpreter, "/c " + name);
  if (code != 0) {
    // A run that renamed nothing must not end as if it had.
    WriteNotStarted(code, interpreter, "nothing renamed, " + kept);
    return 1;
  }
  // What an interpreter ends with tells little (cmd.exe ends with the status of its last
  // command): the folders tell what was done. sonvia-cmd alone ends a batch with 0 only
  // when every command did what it says, so its 0 is the whole outcome and the folders
  // need not be read again (directory mode trusts its 0 the same way).
  const int signal = platform::LastExitSignal();
  const bool ended_well = signal == 0 && platform::LastExitStatus() == 0;
  const ScriptCheck check = ended_well && platform::CanServe(interpreter) ? ScriptCheck{}
                                                                          : CheckScriptRun(script, !ended_well);
  if (check.read_error != 0) {
    console.WriteLine(name + " could not be read back (DOS error " + std::to_string(check.read_error) + ") - " + kept);
    return 1;
  }
  for (const RenameNotDone& rename : check.not_done)
    console.WriteLine(NotRenamedLine(NotDoneText(rename.reason), rename.path, rename.new_name));
  if (!check.not_done.empty() || signal != 0) {
    // The script stays, so that running it again does the rest.
    std::string line = signal != 0 ? "Command interpreter ended by signal " + std::to_string(signal) + " - " : "";
    line += std::to_string(check.not_done.size()) + " of " + std::to_string(check.renames) + " renames not done - " + kept;
    console.WriteLine(line);
    return 1;
  }
  code = platform::RunProgram(interpreter, "/c del " + name + " > nul");
  if (code != 0) {
    WriteNotStarted(code, interpreter, kept);
    return 1;
  }
  return 0;
}

}  // namespace

void RunPlaylistMode(const Options& options) {
  platform::TextFile script;
  // The conversion's options are made here, once for every entry.
  const ScanOutcome outcome =
      ScanPlaylist(DefaultedPlaylistName(options.target_name), ConvertOptionsFor(options), script);
  if (!outcome.ok) FatalError(outcome.fatal_message);
  platform::TheConsole().WriteLine(CountLine(outcome.counts).view());

  // COMSPEC set to the empty text names no interpreter: the script stays to be read.
  const std::string interpreter = platform::GetEnv("COMSPEC");
  const uint16_t exit_code = interpreter.empty() ? 0 : RunScript(interpreter, script, outcome.script_name);
  CloseDiscardingErrors(script);  // no other run may take the script before this one is done with it

  platform::TheConsole().WriteLine(toolbox::TitleLine("Good-Bye!").view());
  toolbox::Halt(exit_code);
}

}  // namespace tool
