// The tool's entry: start-up lines, the command line, the help and fatal-error
// screens, the choice of mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/str255.h"

namespace tool {

// Run options, written only while the arguments are read.
extern bool ForceRename;
extern bool UseUnderscores;
extern bool SwapArtistTitle;
extern bool StripVarious;
extern bool DirectoryMode;
// The last argument that is not an option: the playlist, or the directory with -d.
extern toolbox::Str255 TargetName;
// Lines the playlist scan read, and rename commands written.
extern int32_t EntriesRead;
extern int32_t RenameCount;

// Puts every option back to its default and empties TargetName and the counters.
void ResetOptions();

// What reading the arguments settled.
struct ArgumentsOutcome {
  enum Kind { kGoOn, kHelp, kUnknownOption } kind = kGoOn;
  toolbox::Str255 argument;  // the unknown option as typed
};

// Reads every argument in order into the flags and TargetName; stops at the first
// help option or unknown option.
ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments);

// The playlist name: TargetName, with ".m3u" appended when no such entry exists and
// the name holds no ".".
toolbox::Str255 DefaultedPlaylistName(toolbox::Str255 name);

}  // namespace tool
