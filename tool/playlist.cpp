// Playlist mode: scan the playlist, write the rename script, have the interpreter run
// and delete it.
#include "tool/playlist.h"

#include <string>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_file.h"
#include "tool/convert.h"
#include "tool/options.h"
#include "tool/program.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

// The script's name in messages, as users have always seen it.
constexpr const char* kScriptMessageName = "kalvo.bat";

ScanOutcome Fatal(Str255 message) { return {false, message}; }

ScanFault FaultIfPending(ScanFault kind) { return platform::IoErrorPending() ? kind : ScanFault::kNone; }

}  // namespace

Str255 CountLine() {
  return Str255(std::to_string(EntriesRead) + " MP3 entries read, " + std::to_string(RenameCount) +
                " entries convertable!");
}

ScanOutcome ScanPlaylist(Str255 playlist_name) {
  platform::TextFile playlist;
  playlist.Assign(playlist_name.view());
  if (toolbox::LastIoError() != 0) return Fatal("File access error: " + playlist_name);
  playlist.Reset();
  if (toolbox::LastIoError() != 0) return Fatal("File open error: " + playlist_name);

  platform::TextFile script;
  script.Assign(kScriptName);
  if (toolbox::LastIoError() != 0) return Fatal(Str255("File access error: ") + kScriptMessageName);
  script.Rewrite();
  if (toolbox::LastIoError() != 0) return Fatal(Str255("File create error: ") + kScriptMessageName);

  script.WriteLine("@Echo Off");
  ScanFault fault = FaultIfPending(ScanFault::kScriptWrite);
  if (fault == ScanFault::kNone) {
    playlist.ReadLineView(Str255::kMaxLength);  // the header line
    fault = FaultIfPending(ScanFault::kPlaylistRead);
  }
  while (fault == ScanFault::kNone) {
    ++EntriesRead;
    // A view of the playlist's buffer: the scan copies no line it passes over.
    const std::string_view line = playlist.ReadLineView(Str255::kMaxLength);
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

void RunPlaylistMode(Str255 playlist_name) {
  const ScanOutcome outcome = ScanPlaylist(playlist_name);
  if (!outcome.ok) FatalError(outcome.fatal_message);
  platform::TheConsole().WriteLine(CountLine().view());

  const std::string interpreter = platform::GetEnv("COMSPEC");
  // The commands name the script exactly as it was created: where file names are
  // case-sensitive, "kalvo.bat" could be some other file of the user's, which would
  // then be run and deleted in its place.
  platform::RunProgram(interpreter, std::string("/c ") + kScriptName);
  platform::RunProgram(interpreter, std::string("/c del ") + kScriptName + " > nul");

  platform::TheConsole().WriteLine(toolbox::TitleLine("Good-Bye!").view());
  toolbox::Halt(0);
}

}  // namespace tool
