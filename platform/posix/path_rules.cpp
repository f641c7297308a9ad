// POSIX paths: "/" between levels, ":" between PATH's entries, one root "/", and none
// of the DOS and Windows program folders.
#include "platform/path_rules.h"

namespace platform {

const PathRules kPathRules{'/', '\\', ':', 1, false};

}  // namespace platform
