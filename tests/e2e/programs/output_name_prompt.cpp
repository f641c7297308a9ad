// A toolbox program for the end-to-end tests of the output-name prompt: it asks for
// the name of a file to output (taking its first argument when that file exists) and
// writes what it got between brackets. It reads its arguments the way the toolbox
// does, from the platform, so its entry takes none.
#include "platform/console.h"
#include "toolbox/drives.h"
#include "toolbox/essentials.h"

int main() {
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  const toolbox::Str255 name = toolbox::AskOutputFileName();
  platform::TheConsole().WriteLine((toolbox::Str255("[") + name + "]").view());
  toolbox::Halt(0);
}
