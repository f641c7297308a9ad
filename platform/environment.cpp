// The program's arguments on every platform: the ones set in their place, else the
// backend's reading of the system's.
#include <utility>

#include "platform/environment.h"

namespace platform {
namespace {
std::optional<std::vector<std::string>> replaced;
}  // namespace

std::vector<std::string> ProgramArguments() { return replaced ? *replaced : detail::SystemArguments(); }

void SetProgramArguments(std::optional<std::vector<std::string>> arguments) { replaced = std::move(arguments); }

}  // namespace platform
