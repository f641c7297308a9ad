// Playlist mode: scan the playlist, write the rename script, have the interpreter run
// and delete it.
#include "tool/playlist.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "tool/convert.h"
#include "tool/options.h"
#include "tool/program.h"
#include "tool/script_encoding.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// The script's name in messages, as users have always seen it.
constexpr const char* kScriptMessageName = "kalvo.bat";

ScanOutcome Fatal(Str255 message) { return {false, message}; }

ScanFault FaultIfPending(ScanFault kind) { return platform::IoErrorPending() ? kind : ScanFault::kNone; }

constexpr std::string_view kScriptHeader = "@Echo Off";

// The entries of the current directory named like the script in any letter case:
// where names are case-blind they are the script's own file, and where they are not,
// an interpreter that looks names up case-blind may reach them.
std::vector<std::string> EntriesNamedLikeTheScript() {
  std::vector<std::string> names;
  platform::DirSearch search;
  for (bool found = search.First("*.*", platform::kAttrAnyFile); found; found = search.Next())
    if (platform::EqualsIgnoringAsciiCase(search.entry().name, kScriptName)) names.push_back(search.entry().name);
  return names;
}

// Removes what a preview left behind of the script; false, having touched nothing,
// when an entry of its name is anything else.
bool ClearLeftBehindScripts() {
  const std::vector<std::string> names = EntriesNamedLikeTheScript();
  for (const std::string& name : names)
    if (!IsLeftBehindScript(name)) return false;
  for (const std::string& name : names) {
    platform::EraseFile(name);
    if (platform::TakeIoError() != 0) return false;
  }
  return true;
}

}  // namespace

bool IsLeftBehindScript(const std::string& name) {
  platform::TextFile file;
  file.Assign(name);
  file.ResetRegularFile();
  bool ours = !platform::IoErrorPending() && file.ReadLineView(kScriptHeader.size() + 1) == kScriptHeader;
  // Byte 26 ends no script here: what follows it would be lost.
  while (ours && !file.AtEndOfBytes()) {
    const std::string_view line = file.ReadLineView(kMaxRenameLine + 1);
    ours = !platform::IoErrorPending() && line.size() <= kMaxRenameLine && IsRenameLine(line);
  }
  ours = ours && !platform::IoErrorPending();
  platform::TakeIoError();
  if (file.IsOpen()) file.Close();
  platform::TakeIoError();
  return ours;
}

Str255 CountLine() {
  return Str255(std::to_string(EntriesRead) + " MP3 entries read, " + std::to_string(RenameCount) +
                " entries convertable!");
}

ScanOutcome ScanPlaylist(const std::string& playlist_name) {
  platform::TextFile playlist;
  playlist.Assign(playlist_name);
  if (toolbox::LastIoError() != 0) return Fatal("File access error: " + playlist_name);
  playlist.Reset();
  if (toolbox::LastIoError() != 0) return Fatal("File open error: " + playlist_name);
  // Where the interpreter reads a code page of its own, the playlist's encoding is
  // decided here, once, before the scan, and its lines are written in that code page.
  const ScopedScriptEncoding encoding(playlist_name);
  if (!encoding.ok()) return Fatal("File read error: " + playlist_name);

  platform::TextFile script;
  script.Assign(kScriptName);
  if (toolbox::LastIoError() != 0) return Fatal(Str255("File access error: ") + kScriptMessageName);
  const Str255 create_error = Str255("File create error: ") + kScriptMessageName;
  if (!ClearLeftBehindScripts()) return Fatal(create_error);
  script.RewriteNew();
  if (toolbox::LastIoError() != 0) return Fatal(create_error);

  script.WriteLine(kScriptHeader);
  ScanFault fault = FaultIfPending(ScanFault::kScriptWrite);
  if (fault == ScanFault::kNone) {
    playlist.ReadLineView(Str255::kMaxLength);  // the header line
    fault = FaultIfPending(ScanFault::kPlaylistRead);
  }
  while (fault == ScanFault::kNone) {
    ++EntriesRead;
    // A view of the playlist's buffer: the scan copies no line it passes over.
    const std::string_view line = playlist.ReadLineView(kEntryLineLimit);
    fault = FaultIfPending(ScanFault::kPlaylistRead);
    if (fault == ScanFault::kNone && IsEntryLine(line)) fault = ConvertEntry(line, playlist, script);
    if (fault != ScanFault::kNone) break;
    const bool at_end = playlist.AtEnd();
    fault = FaultIfPending(ScanFault::kPlaylistRead);
    if (at_end) break;
  }

  if (fault == ScanFault::kNone) {
    playlist.Close();
    platform::TakeIoError();  // closing a file that was only read loses nothing
    script.Close();           // buffered lines reach the disk here
    fault = FaultIfPending(ScanFault::kScriptWrite);
  }
  if (fault == ScanFault::kNone) return {true, {}};

  // A half-written script must never run: close what is open and delete it.
  platform::TakeIoError();
  if (playlist.IsOpen()) playlist.Close();
  platform::TakeIoError();
  if (script.IsOpen()) script.Close();
  platform::TakeIoError();
  platform::EraseFile(kScriptName);
  platform::TakeIoError();
  return fault == ScanFault::kPlaylistRead ? Fatal("File read error: " + playlist_name)
                                           : Fatal(Str255("File write error: ") + kScriptMessageName);
}

void RunPlaylistMode(const std::string& playlist_name) {
  const ScanOutcome outcome = ScanPlaylist(playlist_name);
  if (!outcome.ok) FatalError(outcome.fatal_message);
  platform::Console& console = platform::TheConsole();
  console.WriteLine(CountLine().view());

  // COMSPEC set to the empty text names no interpreter: the script stays to be read.
  const std::string interpreter = platform::GetEnv("COMSPEC");
  uint16_t exit_code = 0;
  if (!interpreter.empty()) {
    // The commands name the script exactly as it was created: where file names are
    // case-sensitive, "kalvo.bat" could be some other file of the user's, which would
    // then be run and deleted in its place.
    uint16_t code = platform::RunProgram(interpreter, std::string("/c ") + kScriptName);
    const char* outcome_text = " - nothing renamed, ";
    if (code == 0) {
      code = platform::RunProgram(interpreter, std::string("/c del ") + kScriptName + " > nul");
      outcome_text = " - ";
    }
    if (code != 0) {
      // A run that renamed nothing must not end as if it had. Not cut at 255: a long
      // interpreter path must not take the outcome off the end of the line.
      console.WriteLine("Command interpreter not started (DOS error " + std::to_string(code) + "): " + interpreter +
                        outcome_text + kScriptName + " kept");
      exit_code = 1;
    }
  }

  console.WriteLine(toolbox::TitleLine("Good-Bye!").view());
  toolbox::Halt(exit_code);
}

}  // namespace tool
