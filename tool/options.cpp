#include "tool/options.h"

#include <utility>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/path_rules.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

bool IsOption(std::string_view argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  // Where "/" separates the levels of a path, it also begins an absolute one: only "/"
  // and one letter are left to options, so that a mistyped path is never read as one.
  return platform::kPathRules.separator != '/' || argument.size() <= 2;
}

namespace {

// The names in double quotes, a blank between.
Str255 QuotedNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : " \"") + name + "\"";
  return Str255(text);
}

// True when `name` is a file, not a directory: a folder beside the playlist ("songs"
// beside songs.m3u) must not keep ".m3u" from being appended.
bool IsPlaylistFile(const std::string& name) {
  // A search that admits no directory finds files only.
  platform::DirSearch search;
  const bool found = search.First(name, platform::kAttrAnyFile & ~platform::kAttrDirectory);
  return found && platform::DosError() == 0 && name.find_first_of("?*") == std::string::npos;
}

// `outcome`, with the options read so far, ended by `kind` at `argument`.
ArgumentsOutcome Ended(ArgumentsOutcome& outcome, ArgumentsOutcome::Kind kind, Str255 argument) {
  outcome.kind = kind;
  outcome.argument = argument;
  return std::move(outcome);
}

}  // namespace

ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments) {
  ArgumentsOutcome outcome;
  Options& options = outcome.options;
  std::vector<std::string> names;
  for (const std::string& text : arguments) {
    if (!IsOption(text)) {
      options.target_name = text;
      names.push_back(text);
      continue;
    }
    const Str255 argument(text);  // as the "Known option" message shows it
    const uint8_t letter = argument.length() >= 2 ? toolbox::UpCaseChar(argument[2]) : 0;
    switch (letter) {
      case '?':
      case 'H': return Ended(outcome, ArgumentsOutcome::kHelp, argument);
      case 'D': options.mode = Mode::kDirectory; break;
      case 'F': options.force_rename = true; break;
      case 'S': options.swap_artist_title = true; break;
      case 'U': options.use_underscores = true; break;
      case 'V': options.strip_various = false; break;
      default: return Ended(outcome, ArgumentsOutcome::kUnknownOption, argument);
    }
  }
  // A name split by the shell ("My Music" unquoted) must not leave its last piece to
  // name another folder or playlist.
  if (names.size() > 1) return Ended(outcome, ArgumentsOutcome::kMoreThanOneName, QuotedNames(names));
  return outcome;
}

std::string DefaultedPlaylistName(std::string name) {
  if (IsPlaylistFile(name) || name.find('.') != std::string::npos) return name;
  // Many players save their playlists as ".m3u8"; the ".m3u" form still comes first.
  if (!IsPlaylistFile(name + ".m3u") && IsPlaylistFile(name + ".m3u8")) return name + ".m3u8";
  return name + ".m3u";
}

}  // namespace tool
