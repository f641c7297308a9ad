#include "platform/console.h"
#include "toolbox/essentials.h"
#include "tool/modes.h"

namespace tool {

void RunPlaylistMode(toolbox::Str255 playlist_name) {
  (void)playlist_name;
  platform::TheConsole().WriteLine("Playlist mode is not built yet.");
  toolbox::Halt(0);
}

}  // namespace tool
