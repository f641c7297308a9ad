#include "platform/console.h"
#include "tool/modes.h"

namespace tool {

void RunDirectoryMode(toolbox::Str255 directory) {
  (void)directory;
  platform::TheConsole().WriteLine("Directory mode is not built yet.");
}

}  // namespace tool
