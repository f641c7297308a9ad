// A test of a program's own, as a toolbox user writes one: the installed in-memory
// console (Sonvia::platform_testing, or pkg-config's sonvia-toolbox-testing) in place
// of the real one, a frame drawn and a prompt answered from its key queue. Prints what
// the console's model and tone recorder hold.
#include <cstdio>
#include <memory>

#include "platform/console.h"
#include "platform/virtual/console.h"
#include "toolbox/screen.h"

int main() {
  auto owned = std::make_unique<platform::VirtualConsole>(40, 5);
  platform::VirtualConsole& console = *owned;
  platform::InstallConsole(std::move(owned));
  toolbox::FrameSingle(1, 1, 3, 2);
  console.MoveCursor(5, 1);
  console.QueueKeys("xj");
  const char answer = toolbox::AskYesNo();
  std::printf("%s|%c|%zu tones\n", console.model().RowText(1).c_str(), answer, console.tones().size());
  return 0;
}
