// The program's run: the start-up lines, the help and fatal-error screens, and the
// choice of one mode.
#pragma once

#include <string>
#include <vector>

#include "toolbox/str255.h"

namespace tool {

// The title text of the start-up lines.
toolbox::Str255 ProgramTitle();

// Writes the help screen and ends with exit code 1.
[[noreturn]] void ShowHelp();
// Writes the fatal-error screen with `message` and ends with exit code 1.
[[noreturn]] void FatalError(toolbox::Str255 message);

// The whole run, from console set-up to the end of one mode. Never returns.
[[noreturn]] void RealMain(const std::vector<std::string>& arguments);

}  // namespace tool
