#include "tool/options.h"

#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

bool ForceRename = false;
bool UseUnderscores = false;
bool SwapArtistTitle = false;
bool StripVarious = true;
bool DirectoryMode = false;
Str255 TargetName;
int32_t EntriesRead = 0;
int32_t RenameCount = 0;

void ResetOptions() {
  ForceRename = UseUnderscores = SwapArtistTitle = DirectoryMode = false;
  StripVarious = true;
  TargetName = Str255();
  EntriesRead = RenameCount = 0;
}

ArgumentsOutcome ReadArguments(const std::vector<std::string>& arguments) {
  for (const std::string& text : arguments) {
    const Str255 argument(text);
    if (argument.empty() || (argument[1] != '-' && argument[1] != '/')) {
      TargetName = argument;
      continue;
    }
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

Str255 DefaultedPlaylistName(Str255 name) {
  if (!toolbox::FileExists(name) && name.view().find('.') == std::string_view::npos) return name + ".m3u";
  return name;
}

}  // namespace tool
