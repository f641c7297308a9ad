// A toolbox program for the end-to-end tests of the plain standard output. It asks
// for it first thing, as a program that writes for pipes and files does, then sets up
// the console and says that it got it. Arguments:
//   late      asks only after the console is set up
//   refused   as late, and the opening of standard output fails (an injected fault)
//             while it is open, so that what the program says then can be read
//   refused-early  the same before the console is set up, so that the console in use
//             before the set-up writes the two lines
#include <memory>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/virtual/file_faults.h"
#include "toolbox/essentials.h"
#include "toolbox/screen.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // The fault the opening of standard output meets, planned where the mode says.
  const auto refuse = [] {
    auto faults = std::make_unique<platform::PlannedFileFaults>();
    faults->Plan(platform::FileOperation::kOpen, 1, platform::dos::kAccessDenied);
    platform::InstallFileFaults(std::move(faults));
  };
  const bool late = mode == "late" || mode == "refused";
  if (mode == "refused-early") refuse();
  if (!late) toolbox::UsePlainOutput();
  if (!platform::SetupSystemConsole()) toolbox::Halt(1);
  toolbox::ToolboxStartup();
  if (mode == "refused") refuse();
  if (late) toolbox::UsePlainOutput();
  platform::TheConsole().WriteLine("plain output ready");
  toolbox::Halt(0);
}
