#include "toolbox/drives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/path_rules.h"
#include "platform/volume.h"
#include "toolbox/essentials.h"
#include "toolbox/strings.h"

namespace toolbox {
namespace {

// Names handed to a file check keep this many characters.
constexpr std::size_t kNameLimit = 65;

Str255 FirstCharacters(Str255 text, std::size_t count) {
  text.Truncate(count);
  return text;
}

// B + 1023 bytes in whole kilobytes, truncated toward zero, within 32 signed bits.
int32_t KilobytesRoundedUp(int64_t bytes) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (bytes > kMax * 1024) return static_cast<int32_t>(kMax);
  return static_cast<int32_t>(std::max<int64_t>((bytes + 1023) / 1024, std::numeric_limits<int32_t>::min()));
}

}  // namespace

uint16_t FreeMemKB() {
  const int64_t free = platform::FreeHeapBytes();
  if (free > 0) return static_cast<uint16_t>(std::min<int64_t>(free / 1024, 65535));
  // The figure is a signed 32-bit number; what lies below that is its lowest value.
  const int64_t low = std::max<int64_t>(free, std::numeric_limits<int32_t>::min());
  return static_cast<uint16_t>(static_cast<int32_t>(std::trunc(static_cast<double>(low + 65536) / 1024.0)));
}

Str255 CurrentDriveRoot() { return FirstCharacters(platform::CurrentDirectory(), platform::kPathRules.root_length); }

Str255 CurrentDirText() {
  const Str255 path(platform::CurrentDirectory());
  return path.length() <= platform::kPathRules.root_length ? path + "Root" : path;
}

int16_t CurrentDriveNumber() {
  const Str255 path(platform::CurrentDirectory());
  const int number = path.empty() ? 0 : path[1] - 64;
  return static_cast<int16_t>(number < 1 ? 0 : number);
}

int32_t DiskFreeKB() { return KilobytesRoundedUp(platform::CurrentVolumeFigures().free_bytes); }
int32_t DiskSizeKB() { return KilobytesRoundedUp(platform::CurrentVolumeFigures().total_bytes); }

bool IsShortFileName(Str255 name) {
  const Str255 form = RemoveSpaces(UpperCaseStr(name));
  if (form.length() < 1 || form.length() > 12) return false;
  const std::size_t point = form.view().find('.');
  if (point == std::string_view::npos ? form.length() > 9 : point + 1 > 9) return false;
  for (std::size_t i = 1; i <= form.length(); ++i)
    if (form[i] < 65 && form[i] != '.') return false;
  return true;
}

bool OpenForReading(platform::TextFile& file, Str255 name) {
  file.Assign(FirstCharacters(name, kNameLimit).view());
  file.Reset();
  return LastIoError() == 0;
}

bool OpenFileShared(platform::ByteFile& file, Str255 name) {
  LastIoError();  // a leftover error must not block this call
  file.Assign(name.view());
  file.Reset(platform::Sharing::kOthersRead);
  if (LastIoError() != 0) file.Reset(platform::Sharing::kOthersReadWrite);
  return LastIoError() == 0;
}

Str255 AskOutputFileName() {
  platform::Console& console = platform::TheConsole();
  const std::vector<std::string> arguments = platform::ProgramArguments();
  Str255 name;
  if (!arguments.empty() && FileExists(arguments[0])) {
    name = FirstCharacters(arguments[0], kNameLimit);
  } else {
    console.Write("Name der auszugebenden Datei: ");
    std::string line;
    // At the end of input nothing was typed, not even the line end: give it, so the
    // message goes below the prompt as after an empty entry.
    if (!console.ReadLine(line, kNameLimit)) console.WriteLine("");
    name = line;
  }
  const int row = console.CursorRow();
  platform::TextFile check;
  if (name.empty() || !OpenForReading(check, name)) {
    console.MoveCursor(4, row);
    console.WriteLine((Str255("Fehler : nicht gefunden: ") + name).view());
    return {};
  }
  check.Close();
  return name;
}

void ForceDeleteFile(Str255 name) {
  platform::SetDosError(0);
  platform::SetAttributes(name.view(), 0);
  platform::EraseFile(name.view());
}

}  // namespace toolbox
