// The tool's entry: start-up lines, the command line, the help and fatal-error
// screens, the choice of mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/str255.h"

namespace tool {

// Run options, written only while the arguments are read.
extern bool ForceRename;
extern bool UseUnderscores;
extern bool SwapArtistTitle;
extern bool StripVarious;
extern bool DirectoryMode;
// The argument that is not an option: the playlist, or the directory with -d.
// Kept whole: a name cut at 255 characters can name another file or directory. Where
// it is shown, the message is a Str255 and cuts it there.
extern std::string TargetName;
// Lines the playlist scan read, and rename commands written.
extern int32_t EntriesRead;
extern int32_t RenameCount;

// Puts every option back to its default and empties TargetName and the counters.
void ResetOptions();

// What reading the arguments settled.
struct ArgumentsOutcome {
  enum Kind { kGoOn, kHelp, kUnknownOption, kMoreThanOneName } kind = kGoOn;
  // The unknown option as typed; for kMoreThanOneName the names, each in double
  // quotes, a blank between.
  toolbox::Str255 argument;
};

// True when `argument` is an option: it begins with "-", or with "/" where "/" is no
// path's beginning. Where it begins absolute paths (POSIX), an argument beginning with
// "/" is an option only when it is "/" alone or "/" and one more character: so /h and
// /f stay options, and /data and /music/list.m3u are names.
bool IsOption(std::string_view argument);

// Reads every argument in order into the flags and TargetName; stops at the first
// help option or unknown option. More than one name is kMoreThanOneName, once every
// argument is read.
ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments);

// The playlist name: `name`, with ".m3u" appended when no such file exists and the
// name holds no "." (".m3u8" instead when only that form exists); a directory of the
// name does not count. Taken and given whole.
std::string DefaultedPlaylistName(std::string name);

}  // namespace tool
