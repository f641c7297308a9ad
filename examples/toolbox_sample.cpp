// toolbox-sample: the smallest program built on the toolbox. It prints today's date in
// German, the free space of the current drive as a grouped number, a number in words
// and the current directory, each as one console line.
#include "platform/console.h"
#include "toolbox/dates.h"
#include "toolbox/drives.h"
#include "toolbox/essentials.h"

int main() {
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  platform::Console& console = platform::TheConsole();
  console.WriteLine(toolbox::TitleLine("toolbox-sample").view());
  console.WriteLine((toolbox::Str255("Today:       ") + toolbox::LongDateStr() + " (" + toolbox::DateStr() + ")").view());
  console.WriteLine((toolbox::Str255("Free here:   ") + toolbox::GroupedLongStr(toolbox::DiskFreeKB()) + " KB").view());
  console.WriteLine((toolbox::Str255("In words:    ") + toolbox::NumberWords(21, 'e')).view());
  console.WriteLine((toolbox::Str255("Directory:   ") + toolbox::CurrentDirText()).view());
  toolbox::Halt(0);
}
