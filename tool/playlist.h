// Playlist mode: the scan that writes the rename script, and the run around it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_file.h"
#include "tool/convert.h"
#include "tool/options.h"
#include "toolbox/str255.h"

namespace tool {

// The script, as created in the current directory.
inline constexpr const char* kScriptName = "Kalvo.Bat";

// What a scan counted, for the count line.
struct ScanCounts {
  // One for each line after the header looked at as a possible entry (a path line is
  // not; an empty playlist counts one).
  int32_t entries_read = 0;
  int32_t rename_count = 0;  // ren lines written
};

// How the scan ended.
struct ScanOutcome {
  bool ok = false;
  toolbox::Str255 fatal_message;  // when !ok: the text for FatalError
  std::string script_name;        // when ok: the script's name on disk
  ScanCounts counts;              // as far as the scan came
};

// Opens `playlist_name` (taken whole), writes the rename script into the current
// directory through `script`, converting each entry with `options`. The script is
// held (platform/text_file.h) from its creation, so no other run can take it, and is
// left open and held, every line on disk. It is made as a new file, never through a
// link. Entries of its name in any letter case must all be scripts a preview left
// behind, held while they are read: one of them (the one of exactly that name, if any)
// is replaced by the new script, renamed over it, and the others stay; an entry that
// another run holds, or anything else of the name, ends the scan before anything is
// written. A signal that ends the process during the scan deletes the script first.
// On a file error during the scan both files are closed and the script is deleted, so
// nothing half-written is ever run.
ScanOutcome ScanPlaylist(const std::string& playlist_name, const ConvertOptions& options,
                         platform::TextFile& script);

// Playlist mode: scans the playlist options.target_name names (DefaultedPlaylistName),
// writes and runs the rename script, checks that every rename was done and deletes the
// script. Ends with exit code 0, or 1 through FatalError, when the interpreter cannot
// be started, or when a rename was not done (the script then stays, each such rename
// named).
[[noreturn]] void RunPlaylistMode(const Options& options);

// True when `file`, open for reading, holds from where it stands "@Echo Off" and after
// it only ren lines: a script this program wrote, as a preview leaves it. Reads up to
// the first line that is not of that form.
bool IsLeftBehindScript(platform::TextFile& file);

// The console line with the two counts.
toolbox::Str255 CountLine(const ScanCounts& counts);

}  // namespace tool
