// Playlist mode: the scan that writes the rename script, and the run around it.
#pragma once

#include <string>

#include "toolbox/str255.h"

namespace tool {

// The script, as created in the current directory.
inline constexpr const char* kScriptName = "Kalvo.Bat";

// How the scan ended.
struct ScanOutcome {
  bool ok = false;
  toolbox::Str255 fatal_message;  // when !ok: the text for FatalError
};

// Opens `playlist_name` (taken whole), writes the rename script into the current
// directory and counts in EntriesRead and RenameCount. The script is created as a new
// file, never through a link; an entry of its name in any letter case is removed first
// only when it is a script a preview left behind, and anything else there ends the
// scan before anything is written. On a file error during the scan both files are
// closed and the script is deleted, so nothing half-written is ever run.
ScanOutcome ScanPlaylist(const std::string& playlist_name);

// Playlist mode: scans `playlist_name`, writes and runs the rename script, ends with
// exit code 0, or 1 through FatalError or when the interpreter cannot be started.
[[noreturn]] void RunPlaylistMode(const std::string& playlist_name);

// True when `name` is a regular file, reached through no link, holding "@Echo Off" and
// after it only ren lines: a script this program wrote, as a preview leaves it.
bool IsLeftBehindScript(const std::string& name);

// The console line with the two counts.
toolbox::Str255 CountLine();

}  // namespace tool
