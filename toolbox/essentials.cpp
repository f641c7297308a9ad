#include "toolbox/essentials.h"

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/termination.h"

namespace toolbox {

Str255 ProgramPath;

uint16_t LastIoError() { return platform::TakeIoError(); }
uint16_t LastDosError() { return platform::DosError(); }

uint8_t UpCaseChar(uint8_t c) {
  switch (c) {
    case 129: return 154;  // ü
    case 132: return 142;  // ä
    case 148: return 153;  // ö
    default: return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
  }
}

uint8_t LoCaseChar(uint8_t c) {
  switch (c) {
    case 154: return 129;
    case 142: return 132;
    case 153: return 148;
    default: return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
  }
}

Str255 UpperCaseStr(Str255 text) {
  for (std::size_t i = 1; i <= text.length(); ++i) text.Set(i, UpCaseChar(text[i]));
  return text;
}

Str255 TitleLine(Str255 text) {
  int left, top, right, bottom;
  platform::TheConsole().Window(left, top, right, bottom);
  // Columns counted from 0, in 8 bits, as the console reports its window.
  const auto target = static_cast<uint8_t>((right - 1) - (left - 1) - 1);
  Str255 line = Str255("----=[ ") + text + " ]=-";
  while (line.length() < target) line += '-';
  return line;
}

bool LongFileExists(std::string_view name) {
  platform::DirSearch search;
  const bool found = search.First(name, platform::kAttrAnyFile);
  return found && platform::DosError() == 0 && name.find_first_of("?*") == std::string_view::npos;
}

bool FileExists(Str255 name) { return LongFileExists(name.view()); }

namespace {

// Changes to `name` and back; gives the full path of the directory it names, or
// nothing when it names none.
std::optional<std::string> DirectoryFullPath(std::string_view name) {
  const std::string saved = platform::CurrentDirectory();
  platform::ChangeDirectory(name);
  std::optional<std::string> full;
  if (LastIoError() == 0) full = platform::CurrentDirectory();
  platform::ChangeDirectory(saved);
  LastIoError();  // a failed return is not reported
  return full;
}

}  // namespace

bool DirectoryExists(Str255& name) {
  const std::optional<std::string> full = DirectoryFullPath(name.view());
  if (full) name = *full;
  return full.has_value();
}

bool LongDirectoryExists(std::string_view name) { return DirectoryFullPath(name).has_value(); }

void RunLongShellCommand(std::string_view command) {
  if (command.empty()) return;
  const std::string interpreter = platform::GetEnv("COMSPEC");
  platform::RunProgram(interpreter, "/C " + std::string(command));
}

void RunShellCommand(Str255 command) {
  // The argument text keeps the 255-character bound of the original interface.
  if (command.empty()) return;
  RunLongShellCommand(Str255(std::string("/C ") + command.str()).view().substr(3));
}

void ToolboxStartup() {
  platform::CatchFaults();  // runtime errors, too, end through the termination path
  ProgramPath = platform::AbsolutePath(platform::ProgramFilePath());
  if (platform::TheConsole().CursorColumn() != 1) platform::TheConsole().WriteLine("");
  LastIoError();
}

void Halt(uint16_t code) { platform::Terminate(code); }

}  // namespace toolbox
