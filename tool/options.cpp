#include "tool/options.h"

#include "platform/console.h"
#include "toolbox/essentials.h"
#include "tool/modes.h"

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

namespace {

constexpr const char* kRevision = "sonvia 1.4 2001/02/23 17:25:20";
constexpr const char* kMakerNotice = "(c) 2001-2026 Sonvia team, sonvia@example.org";
constexpr const char* kWebAddress = "https://sonvia.example.org";

void Line(std::string_view text) { platform::TheConsole().WriteLine(text); }

}  // namespace

void ResetOptions() {
  ForceRename = UseUnderscores = SwapArtistTitle = DirectoryMode = false;
  StripVarious = true;
  TargetName = Str255();
  EntriesRead = RenameCount = 0;
}

Str255 ProgramTitle() { return Str255("Sonvia 1.70/Win32 - ") + kMakerNotice; }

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

void ShowHelp() {
  Line("Usage:    sonvia [-/options] m3u-playlist[.m3u] [-/options]");
  Line("");
  Line("There are currently two different Sonvia modi:");
  Line("- directory renaming (-d), additional options:  -u");
  Line("- renameing using M3U play list, additional options:   -f, -s, -u, -v");
  Line("- renameing using the MP3 ID3v1 tag  (* future *)");
  Line("");
  Line(toolbox::TitleLine("Options").view());
  Line("");
  Line("-? /h     This short help");
  Line("-f        Force the renaming. (Default: Smart renaming)");
  Line("-d [dir]  Renames the subdirectory in [dir] | current folder (#32->#255 or -u)");
  Line("-s        Swap artist and song name (Artist - Song  gets  Song - Artist)");
  Line("-u        Replace spaces with underscores. E.g. \"A_Artist_-_His_Song.mp3\"");
  Line("-v        Do not remove leading \"Various [Artists] -\".  Default = ON");
  Line("");
  Line(toolbox::TitleLine(kWebAddress).view());
  Line("");
  toolbox::Halt(1);
}

void FatalError(Str255 message) {
  const Str255 text = message;
  Line(toolbox::TitleLine("Sonvia - Fatal Error").view());
  Line("");
  Line(text.view());
  Line("");
  Line((Str255("Internal version ") + kRevision).view());
  toolbox::Halt(1);
}

void RealMain(const std::vector<std::string>& arguments) {
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  Line("");
  Line(toolbox::TitleLine(ProgramTitle()).view());
  Line("");
  EntriesRead = 0;
  RenameCount = 0;
  if (arguments.empty()) ShowHelp();
  const ArgumentsOutcome outcome = ReadArguments(arguments);
  if (outcome.kind == ArgumentsOutcome::kHelp) ShowHelp();
  if (outcome.kind == ArgumentsOutcome::kUnknownOption) FatalError(Str255("Known option: ") + outcome.argument);
  if (DirectoryMode) {
    RunDirectoryMode(TargetName);
    toolbox::Halt(0);
  }
  RunPlaylistMode(DefaultedPlaylistName(TargetName));
}

}  // namespace tool
