// The command line: the options it sets, read once into one value that the modes are
// handed, and the playlist name it defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolbox/str255.h"

namespace tool {

// Which of the two modes a run is in: -d chooses directory mode.
enum class Mode { kPlaylist, kDirectory };

// What the command line set. Read once, by ReadArguments; nothing else writes it.
struct Options {
  bool force_rename = false;       // -f
  bool use_underscores = false;    // -u
  bool swap_artist_title = false;  // -s
  bool strip_various = true;       // -v turns it off
  Mode mode = Mode::kPlaylist;     // -d
  // The argument that is not an option: the playlist, or the directory with -d.
  // Kept whole: a name cut at 255 characters can name another file or directory. Where
  // it is shown, the message is a Str255 and cuts it there.
  std::string target_name;
};

// What reading the arguments settled.
struct ArgumentsOutcome {
  enum Kind { kGoOn, kHelp, kUnknownOption, kMoreThanOneName } kind = kGoOn;
  // The unknown option as typed; for kMoreThanOneName the names, each in double
  // quotes, a blank between.
  toolbox::Str255 argument;
  // The options read; with kGoOn, the run's.
  Options options;
};

// True when `argument` is an option: it begins with "-", or with "/" where "/" is no
// path's beginning. Where it begins absolute paths (POSIX), an argument beginning with
// "/" is an option only when it is "/" alone or "/" and one more character: so /h and
// /f stay options, and /data and /music/list.m3u are names.
bool IsOption(std::string_view argument);

// Reads every argument in order into the outcome's options; stops at the first help
// option or unknown option. More than one name is kMoreThanOneName, once every
// argument is read.
ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments);

// The playlist name: `name`, with ".m3u" appended when no such file exists and the
// name holds no "." (".m3u8" instead when only that form exists); a directory of the
// name does not count. Taken and given whole.
std::string DefaultedPlaylistName(std::string name);

}  // namespace tool
