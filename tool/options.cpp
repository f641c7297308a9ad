#include "tool/options.h"

#include "platform/path_rules.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

bool ForceRename = false;
bool UseUnderscores = false;
bool SwapArtistTitle = false;
bool StripVarious = true;
bool DirectoryMode = false;
std::string TargetName;
int32_t EntriesRead = 0;
int32_t RenameCount = 0;

void ResetOptions() {
  ForceRename = UseUnderscores = SwapArtistTitle = DirectoryMode = false;
  StripVarious = true;
  TargetName.clear();
  EntriesRead = RenameCount = 0;
}

bool IsOption(std::string_view argument) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  if (argument[0] != '/') return false;
  // Where "/" separates the levels of a path, it also begins an absolute one.
  if (platform::kPathRules.separator != '/' || argument.size() == 1) return true;
  if (argument.find('/', 1) != std::string_view::npos) return false;
  const std::string name(argument);
  return !toolbox::LongFileExists(name) && !toolbox::LongFileExists(name + ".m3u") &&
         !toolbox::LongFileExists(name + ".m3u8");
}

ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments) {
  for (const std::string& text : arguments) {
    if (!IsOption(text)) {
      TargetName = text;
      continue;
    }
    const Str255 argument(text);  // as the "Known option" message shows it
    const uint8_t letter = argument.length() >= 2 ? toolbox::UpCaseChar(argument[2]) : 0;
    switch (letter) {
      case '?':
      case 'H': return {ArgumentsOutcome::kHelp, argument};
      case 'D': DirectoryMode = true; break;
      case 'F': ForceRename = true; break;
      case 'S': SwapArtistTitle = true; break;
      case 'U': UseUnderscores = true; break;
      case 'V': StripVarious = false; break;
      default: return {ArgumentsOutcome::kUnknownOption, argument};
    }
  }
  return {};
}

std::string DefaultedPlaylistName(std::string name) {
  if (toolbox::LongFileExists(name) || name.find('.') != std::string::npos) return name;
  // Many players save their playlists as ".m3u8"; the ".m3u" form still comes first.
  if (!toolbox::LongFileExists(name + ".m3u") && toolbox::LongFileExists(name + ".m3u8")) return name + ".m3u8";
  return name + ".m3u";
}

}  // namespace tool
