// The two run modes. Each ends the process.
#pragma once

#include "toolbox/str255.h"

namespace tool {

// Playlist mode: scans `playlist_name`, writes and runs the rename script, ends with
// exit code 0 (or 1 through FatalError).
[[noreturn]] void RunPlaylistMode(toolbox::Str255 playlist_name);

// Directory mode: converts the names of the subdirectories of `directory` (the
// current directory when it names none). Returns; the caller ends with exit code 0.
void RunDirectoryMode(toolbox::Str255 directory);

}  // namespace tool
