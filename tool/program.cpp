/*
 * Runs the program from console set-up to exit code. RealMain writes the title lines, has
 * ReadArguments sort the command line, and hands its options to directory mode or playlist mode.
 * Help and fatal errors end the process inside ShowHelp and FatalError, so the checks in RealMain
 * need no else and their order decides which screen wins.
 */
#include "tool/program.h"

#include <optional>

#include "platform/console.h"
#include "tool/directory_mode.h"
#include "tool/options.h"
#include "tool/playlist.h"
#include "toolbox/essentials.h"

namespace tool {

using toolbox::Str255;

namespace {

constexpr const char* kRevision = "sonvia 1.4 2001/02/23 17:25:20";
constexpr const char* kMakerNotice = "(c) 2001-2026 Sonvia team, sonvia@example.org";
constexpr const char* kWebAddress = "https://sonvia.example.org";

// Callers pass views of temporary strings, which live only until the end of the calling statement.
void Line(std::string_view text) { platform::TheConsole().WriteLine(text); }

}  // namespace

// The Str255 comes first because two plain C strings cannot be joined with +.
Str255 ProgramTitle() { return Str255("Sonvia 1.70/Win32 - ") + kMakerNotice; }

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
  // Help that was asked for ends with 1 as well, the same code as a fatal error.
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
  // Comes before the first Line, which needs the console; a failure shows only in the exit code.
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  Line("");
  Line(toolbox::TitleLine(ProgramTitle()).view());
  Line("");
  if (arguments.empty()) ShowHelp();
  const ArgumentsOutcome outcome = ReadArguments(arguments);
  if (outcome.kind == ArgumentsOutcome::kHelp) ShowHelp();
  if (outcome.kind == ArgumentsOutcome::kUnknownOption) FatalError(Str255("Known option: ") + outcome.argument);
  if (outcome.kind == ArgumentsOutcome::kMoreThanOneName)
    FatalError(Str255("More than one name given: ") + outcome.argument);
  if (outcome.options.mode == Mode::kDirectory) {
    const DirectoryModeOutcome directory = RunDirectoryMode(outcome.options);
    if (directory.fatal) FatalError(*directory.fatal);
    // Without a fatal message, work left undone still gives 1, but no fatal-error screen.
    toolbox::Halt(directory.all_done ? 0 : 1);
  }
  RunPlaylistMode(outcome.options);
}

}  // namespace tool
