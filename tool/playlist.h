// Playlist mode: the scan that writes the rename script, and the run around it.
#pragma once

#include "toolbox/str255.h"

namespace tool {

// The script, as created in the current directory.
inline constexpr const char* kScriptName = "Kalvo.Bat";

// How the scan ended.
struct ScanOutcome {
  bool ok = false;
  toolbox::Str255 fatal_message;  // when !ok: the text for FatalError
};

// Opens `playlist_name`, writes the rename script into the current directory and
// counts in EntriesRead and RenameCount. On a file error during the scan both files
// are closed and the script is deleted, so nothing half-written is ever run.
ScanOutcome ScanPlaylist(toolbox::Str255 playlist_name);

// Playlist mode: scans `playlist_name`, writes and runs the rename script, ends with
// exit code 0 (or 1 through FatalError).
[[noreturn]] void RunPlaylistMode(toolbox::Str255 playlist_name);

// The console line with the two counts.
toolbox::Str255 CountLine();

}  // namespace tool
