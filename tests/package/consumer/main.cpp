// Prints a title line and the length of a cut Str255 through the toolbox's console,
// built against an installed Sonvia (find_package, or pkg-config's sonvia-toolbox).
#include <string>

#include "platform/console.h"
#include "toolbox/essentials.h"
#include "toolbox/str255.h"

int main() {
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  platform::Console& console = platform::TheConsole();
  console.WriteLine(toolbox::TitleLine("Sonvia toolbox").view());
  const toolbox::Str255 cut(std::string(300, 'x'));
  console.WriteLine("Str255 keeps " + std::to_string(cut.length()) + " of 300 bytes");
  toolbox::Halt(0);
}
